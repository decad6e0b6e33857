#include "shell/FrameStatusBar.h"

#include "shell/FrameTexts.h"
#include "shell/QtUserInterface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSizeGrip>
#include <QToolButton>

namespace {

// The X11 and xkb modifier masks that carry the lock keys' states in a key
// event's native modifiers. Scroll Lock has no standard mask; its pane
// stays dark unless a keyboard map gives it Mod3.
constexpr quint32 kLockMask = 0x02;
constexpr quint32 kNumLockMask = 0x10;
constexpr quint32 kScrollLockMask = 0x20;

} // namespace

FrameStatusBar::FrameStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("FrameStatusBar"));
    setAccessibleName(QStringLiteral("Status bar"));
    m_message = new QLabel(QString::fromLatin1(kReadyText), this);
    m_message->setObjectName(QStringLiteral("messagePane"));
    m_message->setContentsMargins(3, 0, 3, 0);
    addWidget(m_message, 1);
    // A switch, not a pane: a click pauses or resumes every world's timers
    // as Options -> Timers does.
    m_timers = new QToolButton(this);
    m_timers->setObjectName(QStringLiteral("timersSwitch"));
    m_timers->setText(QStringLiteral("Timers"));
    m_timers->setCheckable(true);
    m_timers->setAutoRaise(true);
    m_timers->setFocusPolicy(Qt::NoFocus);
    addPermanentWidget(m_timers);
    SetTimersRunning(true);
    m_caps = addPane(QStringLiteral("CAP"));
    m_num = addPane(QStringLiteral("NUM"));
    m_scroll = addPane(QStringLiteral("SCRL"));
    // The clock panes size themselves from their first texts.
    m_date = addPane(QString());
    m_time = addPane(QString());
    m_caps->setObjectName(QStringLiteral("capsPane"));
    m_num->setObjectName(QStringLiteral("numPane"));
    m_scroll->setObjectName(QStringLiteral("scrollPane"));
    m_date->setObjectName(QStringLiteral("datePane"));
    m_time->setObjectName(QStringLiteral("timePane"));
    // A reader says a pane's text; these say what the text is. The lock
    // panes show nothing while off, so their names carry the state.
    m_message->setAccessibleDescription(QStringLiteral("Message"));
    m_date->setAccessibleDescription(QStringLiteral("Date"));
    m_time->setAccessibleDescription(QStringLiteral("Time"));
    setPaneText(m_date, QStringLiteral("Date"));
    setPaneText(m_time, QStringLiteral("Time"));
    SetLockStates(false, false, false);
    if (auto* grip = findChild<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("Resize the window"));

    // The timer only wakes the clock once a second.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, [this] { UpdateClock(std::time(nullptr)); });
    m_clock.start();
    UpdateClock(std::time(nullptr));

    if (qApp)
        qApp->installEventFilter(this);
}

QLabel* FrameStatusBar::addPane(const QString& sizing) {
    auto* pane = new QLabel(this);
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A little air between the text and the pane's edge; the text area
    // itself is exactly as wide as the text.
    pane->setContentsMargins(3, 0, 3, 0);
    pane->setMargin(0);
    pane->setIndent(0);
    if (!sizing.isEmpty())
        setPaneText(pane, sizing);
    addPermanentWidget(pane);
    return pane;
}

// The width that gives a pane a text area exactly as wide as the text in the
// bar's current font.
static int PaneWidth(QLabel* pane, const QString& text) {
    pane->ensurePolished();
    const int frame = pane->width() - pane->contentsRect().width();
    return pane->fontMetrics().horizontalAdvance(text) + frame;
}

void FrameStatusBar::setPaneText(QLabel* pane, const QString& text) {
    pane->setFixedWidth(PaneWidth(pane, text));
    pane->setText(text);
}

void FrameStatusBar::UpdateClock(std::time_t when) {
    setPaneText(m_date, fromLatin1(DatePaneText(when)));
    setPaneText(m_time, fromLatin1(TimePaneText(when)));
    m_date->setEnabled(true);
    m_time->setEnabled(true);
}

void FrameStatusBar::SetLockStates(bool caps, bool num, bool scroll) {
    // An indicator that is off keeps its width and shows nothing, as the
    // old panes did.
    auto set = [this](QLabel* pane, const char* text, bool on, const char* name) {
        const QString label = QString::fromLatin1(text);
        pane->setFixedWidth(PaneWidth(pane, label));
        pane->setText(on ? label : QString());
        const QString spoken = QString::fromLatin1(name) + (on ? QStringLiteral(" on")
                                                              : QStringLiteral(" off"));
        if (pane->accessibleName() != spoken)
            pane->setAccessibleName(spoken);
    };
    set(m_caps, "CAP", caps, "Caps Lock");
    set(m_num, "NUM", num, "Num Lock");
    set(m_scroll, "SCRL", scroll, "Scroll Lock");
}

void FrameStatusBar::SetMenuOpen(bool open) {
    if (open == m_menuOpen)
        return;
    m_menuOpen = open;
    for (QLabel* pane : {m_caps, m_num, m_scroll, m_date, m_time})
        pane->setVisible(!open);
}

bool FrameStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const quint32 native = static_cast<QKeyEvent*>(event)->nativeModifiers();
        // Synthesised events carry no native state; they say nothing.
        if (native != 0 || static_cast<QKeyEvent*>(event)->nativeScanCode() != 0) {
            SetLockStates(native & kLockMask, native & kNumLockMask, native & kScrollLockMask);
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

void FrameStatusBar::SetTimersRunning(bool running) {
    m_timers->setChecked(running);
    m_timers->setAccessibleName(running ? QStringLiteral("Timers running")
                                        : QStringLiteral("Timers paused"));
    m_timers->setToolTip(running ? QStringLiteral("Timers run: click to pause them")
                                 : QStringLiteral("Timers are paused: click to run them"));
}
