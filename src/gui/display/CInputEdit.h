#pragma once

#include "base/AppSettings.h"

#include <QLineEdit>
#include <QStringList>

#include <functional>

// The command line at the bottom of a world window: Enter sends the line,
// Up and Down recall the last 100 lines, Page Up and Page Down scroll the
// output, and a paste of several lines sends each finished line, whether it
// comes from the clipboard or from the primary selection (middle button).
// Tab is typed like any other character; Shift+Tab still leaves the line.
class CInputEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kHistorySize = 100;

    explicit CInputEdit(QWidget* parent = nullptr);

    void SetFont(const LogFont& record);
    // Pastes text as the clipboard's paste does (exposed for the context
    // menu and the tests).
    void PasteText(const QString& text);

    // While the server echoes, what is typed is a secret: it is masked and
    // kept out of the history.
    void SetHidden(bool hidden);
    bool IsHidden() const { return echoMode() != QLineEdit::Normal; }

    const QStringList& history() const { return m_history; }
    int historyPosition() const { return m_position; }

signals:
    // One command line to send; the world window receives it queued, after
    // the key press that produced it has been handled.
    void commandEntered(const QString& command);
    // Page Up / Page Down for the output window.
    void scrollRequested(int code);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void pasteFromClipboard();

    QStringList m_history; // newest first
    int m_position = -1;
};
