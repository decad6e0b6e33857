#pragma once

#include "display/ScrollbackFind.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class COutputWnd;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
struct AppSettings;

// The find bar at the bottom of a world window: a text, "Match case",
// "Regular expression" and "Whole words". Enter or F3 goes to the next
// older match, Shift+Enter or Shift+F3 to the newer one; every match in
// view is marked and the current one framed, with "3 of 17" beside. Escape
// closes it. Matches are counted from the newest text, which is where a
// search starts.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(COutputWnd& output, const AppSettings& settings, QWidget* parent = nullptr);

    // Shows the bar with its text selected, ready to type.
    void Open();
    void FindOlder();
    void FindNewer();
    // The count text ("3 of 17", "No matches", or what is wrong).
    QString Status() const;
    std::optional<FindMatch> Current() const;
    QLineEdit* textField() const { return m_text; }
    // Lays the bar out for a width: one row when everything fits beside a
    // field of about twenty characters, else the options (the check boxes
    // and the count) flow onto rows below. The world window calls it before
    // asking the bar's height.
    void FitWidth(int width);
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Where the matches are marked besides the window searched (the newest
    // lines below a split window).
    void setMarkedViews(std::function<void(const ScrollbackFinder*, std::optional<FindMatch>)> mark) {
        m_mark = std::move(mark);
    }
    // Said to a listening player: the matched line and the count.
    void setSpeaker(std::function<void(const std::string&)> speak) { m_speak = std::move(speak); }

signals:
    // Escape or the close button: the world window takes the keyboard back.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Compiles the query when its text or options changed; false when it
    // is not usable (the status says why).
    bool prepare();
    void step(bool older);
    void showMatch(std::optional<FindMatch> match, bool wrapped);
    void markViews();
    void closeBar();
    // The check boxes and the count, in the order they are laid out.
    QList<QWidget*> options() const;
    // The row of each option for a width; 0 is the row of the field.
    std::vector<int> rowsFor(int width) const;
    void arrange(const std::vector<int>& rows);

    COutputWnd& m_output;
    const AppSettings& m_settings;
    QLabel* m_label = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_regex = nullptr;
    QCheckBox* m_words = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_older = nullptr;
    QToolButton* m_newer = nullptr;
    QToolButton* m_close = nullptr;
    QTimer m_typing;
    std::vector<QHBoxLayout*> m_rows;
    std::vector<int> m_optionRows;

    ScrollbackFinder m_finder;
    bool m_dirty = true;
    bool m_valid = false;
    // The current match, named by the serial of its line so that it stays
    // itself while new lines arrive below it.
    std::optional<std::uint64_t> m_serial;
    int m_column = 0;
    int m_columns = 0;
    std::function<void(const ScrollbackFinder*, std::optional<FindMatch>)> m_mark;
    std::function<void(const std::string&)> m_speak;
};
