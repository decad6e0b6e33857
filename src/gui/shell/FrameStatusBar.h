#pragma once

#include <QStatusBar>
#include <QTimer>

#include <ctime>

class QLabel;
class QToolButton;

// The main frame's status bar: the message pane ("Ready" when idle, the
// prompt of the menu item or button under the pointer otherwise), the
// "CAP", "NUM" and "SCRL" indicators, and the date and time panes, each
// exactly as wide as its text. A one-second timer keeps the clock current.
// While a menu is open the indicator and clock panes step aside so a long
// prompt can use the whole width.
class FrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FrameStatusBar(QWidget* parent = nullptr);

    // Shows the date and time of `when` in the clock panes.
    void UpdateClock(std::time_t when);
    // The lock keys' states as the last key event reported them.
    void SetLockStates(bool caps, bool num, bool scroll);
    // Menus open and close.
    void SetMenuOpen(bool open);
    // The "Timers" switch shows whether the worlds' timers run.
    void SetTimersRunning(bool running);
    QToolButton* timersButton() const { return m_timers; }
    bool isMenuOpen() const { return m_menuOpen; }

    QLabel* messagePane() const { return m_message; }
    QLabel* capsPane() const { return m_caps; }
    QLabel* numPane() const { return m_num; }
    QLabel* scrollPane() const { return m_scroll; }
    QLabel* datePane() const { return m_date; }
    QLabel* timePane() const { return m_time; }
    QTimer* clockTimer() { return &m_clock; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* addPane(const QString& sizing);
    void setPaneText(QLabel* pane, const QString& text);

    QLabel* m_message;
    QLabel* m_caps;
    QLabel* m_num;
    QLabel* m_scroll;
    QLabel* m_date;
    QLabel* m_time;
    QToolButton* m_timers;
    QTimer m_clock;
    bool m_menuOpen = false;
};
