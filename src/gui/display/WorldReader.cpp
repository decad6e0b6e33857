/*
 * Connects a world window to speech and to the review keys. The output's frame hook calls onFrame,
 * which notes the prompt for line review and, when WhoIsHeard allows, passes the frame's pieces to
 * the speech service. One event filter on both the command line and the output takes Alt+digit and
 * F6, but only while the screen reader setting is on. The elapsed clock, started at construction,
 * times review presses so that LineReview can tell a quick repeat.
 */
#include "display/WorldReader.h"

#include "base/AppSettings.h"
#include "display/CInputEdit.h"
#include "display/CMudView.h"
#include "display/COutputWnd.h"
#include "display/SpeechText.h"
#include "display/WorldHost.h"
#include "shell/QtUserInterface.h"
#include "shell/SpeechService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// The review key of a key event: 0 to 9 for Alt and a digit, else -1.
int ReviewKey(const QKeyEvent* key) {
    // The keypad flag is masked so Alt with a keypad digit also counts; any other modifier added,
    // such as Shift or Ctrl, refuses the key. Alt+3 gives 3.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier || key->key() < Qt::Key_0 || key->key() > Qt::Key_9)
        return -1;
    return key->key() - Qt::Key_0;
}

bool IsF6(const QKeyEvent* key) {
    return key->key() == Qt::Key_F6 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

WorldReader::WorldReader(CMudView& view, WorldHost& host)
    : QObject(&view), m_view(view), m_host(host) {
    m_clock.start();
    view.output()->setFrameHook(
        [this](const std::vector<LineAnnouncer::Piece>& pieces) { onFrame(pieces); });
    view.input()->installEventFilter(this);
    view.output()->installEventFilter(this);
    // Said where the player reads the game, once each time speech is tried;
    // the lines still go to the screen reader.
    if (SpeechService* speech = host.speech()) {
        connect(speech, &SpeechService::unavailable, this, [this] {
            if (m_host.isActiveView(&m_view))
                m_view.ShowStatus(kSpeechUnavailableLine);
        });
    }
}

bool WorldReader::on() const { return m_host.settings().m_screenReader != 0; }

void WorldReader::onFrame(const std::vector<LineAnnouncer::Piece>& pieces) {
    // What stands at the bottom without a line end when a frame ends is
    // taken for the prompt.
    const ScrollbackText& text = m_view.output()->accessibleText();
    if (text.LineCount() > 0) {
        // The newest serial is the first serial plus the count minus one: a first serial of 100
        // with 5 lines gives 104.
        const ScrollbackText::Serial newest =
            text.FirstSerial() + static_cast<ScrollbackText::Serial>(text.LineCount()) - 1;
        const TextRange range = text.LineRange(newest);
        // An empty newest line or one without a final newline is taken as the prompt;
        // m_promptMarked tells the review whether the server marked it.
        if (range.start == range.end || text.At(range.end - 1) != U'\n')
            m_review.NotePrompt(text.LineText(newest), m_promptMarked);
    }
    // Cleared after every frame, so a GA or EOR mark counts only for the frame that follows it.
    m_promptMarked = false;

    SpeechService* speech = m_host.speech();
    if (!speech || pieces.empty())
        return;
    const AppSettings& s = m_host.settings();
    SpeechScope scope;
    scope.screenReader = s.m_screenReader != 0;
    scope.appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    scope.viewActive = m_host.isActiveView(&m_view);
    scope.speakInactive = s.m_speakInactive != 0;
    scope.speakBackground = s.m_speakBackground != 0;
    const Heard heard = WhoIsHeard(scope);
    if (heard == Heard::Not)
        return;
    // The world's title is put before the lines only when WhoIsHeard says it must be named;
    // otherwise the lines are spoken bare.
    const std::string name = heard == Heard::Named ? m_view.GetWorldTitle() : std::string();
    for (const std::string& line : SpokenLines(pieces, name))
        speech->Say(line);
}

void WorldReader::Review(int n) {
    const LineReview::Answer answer =
        m_review.Press(n, m_view.output()->accessibleText(), m_clock.elapsed());
    if (answer.copy) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(Utf8(*answer.copy));
    }
    if (SpeechService* speech = m_host.speech())
        speech->Interrupt(answer.speak);
}

void WorldReader::ToggleFocus() {
    if (m_view.input()->hasFocus())
        m_view.output()->setFocus(Qt::ShortcutFocusReason);
    else
        m_view.input()->setFocus(Qt::ShortcutFocusReason);
}

bool WorldReader::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // While the setting is off, both the press and the shortcut check pass through untouched, so
    // these keys keep their usual meaning.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !on())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int review = ReviewKey(key);
    if (review < 0 && !IsF6(key))
        return QObject::eventFilter(watched, event);
    // Taken before the frame's shortcuts (F6 is a macro key otherwise).
    if (type == QEvent::ShortcutOverride) {
        // Accepting the override keeps Qt from running a shortcut for this key; the KeyPress that
        // follows does the review or focus move.
        event->accept();
        return true;
    }
    if (review >= 0)
        Review(review);
    else
        ToggleFocus();
    return true;
}
