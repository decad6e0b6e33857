/*
 * Feeds text through a SpeechQueue to a SpeechBackend while moving between the states Closed,
 * Spawning, Open and Failed. Say and Interrupt queue text, reach the server if needed, and pump
 * hands the server whatever the queue releases. When the backend reports that a message has ended,
 * the report returns to this thread as Done and pumps again. If the server cannot be opened, its
 * spawn command is run and opening is tried again once that command ends. A server that vanishes
 * during a hand-out is reopened once, and a failure empties the queue and signals unavailable.
 */
#include "shell/SpeechService.h"

#include "base/AppSettings.h"
#include "shell/SpeechBackend.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>

SpeechService::SpeechService(const AppSettings& settings, std::unique_ptr<SpeechBackend> backend,
                             QObject* parent)
    : QObject(parent), m_settings(settings), m_backend(std::move(backend)) {
    // The filter is installed on the whole application, so a Ctrl press in any window reaches
    // eventFilter.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

SpeechService::~SpeechService() {
    if (m_spawn) {
        m_spawn->disconnect(this);
        // The server starter ends by itself once the server runs; it is not
        // waited for.
        m_spawn->setParent(nullptr);
        // Once disconnected and without a parent, the starter outlives the service and deletes
        // itself when it finishes.
        connect(m_spawn, &QProcess::finished, m_spawn, &QObject::deleteLater);
        m_spawn = nullptr;
    }
    close();
}

bool SpeechService::enabled() const { return m_settings.m_screenReader != 0; }

void SpeechService::Say(const std::string& text) {
    // In Failed the text is refused rather than queued, because nothing would pump it until the
    // settings change.
    if (!enabled() || m_state == State::Failed || text.empty())
        return;
    m_queue.Add(text);
    open();
    pump();
}

void SpeechService::Interrupt(const std::string& text) {
    if (!enabled() || m_state == State::Failed || text.empty())
        return;
    m_queue.Interrupt(text);
    open();
    pump();
}

void SpeechService::Stop() {
    if (m_queue.IsIdle())
        return;
    m_queue.Stop();
    pump();
}

void SpeechService::SettingsChanged() {
    if (!enabled()) {
        // Stop followed by pump passes the cancel to an open server before Take empties the queue
        // and the link closes.
        m_queue.Stop();
        pump();
        m_queue.Take();
        close();
        if (m_state == State::Failed)
            m_state = State::Closed;
        return;
    }
    if (m_state == State::Failed)
        m_state = State::Closed;
    if (m_state == State::Open)
        applyVoice();
}

void SpeechService::open() {
    if (m_state != State::Closed)
        return;
    if (tryOpen())
        return;
    const QStringList command = m_backend->SpawnCommand();
    if (command.isEmpty()) {
        fail();
        return;
    }
    // The server is started the way a screen reader starts it; the window
    // goes on meanwhile, and what comes to be said waits in the queue.
    m_state = State::Spawning;
    m_spawn = new QProcess(this);
    m_spawn->setProgram(command.first());
    m_spawn->setArguments(command.mid(1));
    m_spawn->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // done runs inside one of the process's own signals, so the process is deleted later rather
    // than at once.
    auto done = [this] {
        m_spawn->deleteLater();
        m_spawn = nullptr;
        if (m_state != State::Spawning)
            return;
        m_state = State::Closed;
        // If the setting was switched off while the server started, nothing is opened.
        if (!enabled())
            return;
        if (!tryOpen())
            fail();
        else
            pump();
    };
    connect(m_spawn, &QProcess::finished, this, done);
    connect(m_spawn, &QProcess::errorOccurred, this, [this, done](QProcess::ProcessError error) {
        // Only a failure to start ends the wait here. A process that did start ends through
        // finished.
        if (error == QProcess::FailedToStart)
            done();
    });
    m_spawn->start();
}

bool SpeechService::tryOpen() {
    // The report is queued to this thread. If the service is gone by the time the report arrives,
    // the QPointer is null and the report is dropped.
    QPointer<SpeechService> self(this);
    const std::string why = m_backend->Open([self](int id) {
        // Reported on the speech library's thread; handled on this one.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (!self)
                    return;
                self->m_queue.Done(id);
                self->pump();
            },
            Qt::QueuedConnection);
    });
    if (!why.empty())
        return false;
    m_state = State::Open;
    // Each new connection gets the rate and volume from the settings.
    applyVoice();
    return true;
}

void SpeechService::applyVoice() {
    m_backend->SetRate(m_settings.m_speechRate);
    m_backend->SetVolume(m_settings.m_speechVolume);
}

void SpeechService::pump() {
    if (m_state != State::Open)
        return;
    SpeechQueue::Handout handout = m_queue.Take();
    if (handout.cancel)
        m_backend->Cancel();
    // If the second of three texts gets -1, the first stays handed out, and the second and third
    // go back through ServerGone. The link is then reopened and pump sends those two again.
    for (std::size_t i = 0; i < handout.texts.size(); ++i) {
        const int id = m_backend->Say(handout.texts[i]);
        m_queue.Handed(id);
        if (id >= 0) {
            // Any text the server accepts clears the flag, so each new outage gets one reopen. If
            // a reopened server fails before accepting anything, the flag is still set and fail is
            // called.
            m_reopened = false;
            continue;
        }
        // The server went away (it was ended, or it crashed). It is reached
        // once more, and what it did not take is said there.
        m_queue.ServerGone({handout.texts.begin() + static_cast<std::ptrdiff_t>(i),
                            handout.texts.end()});
        close();
        if (m_reopened || !tryOpen()) {
            fail();
            return;
        }
        m_reopened = true;
        pump();
        return;
    }
}

void SpeechService::fail() {
    // Stop followed by Take drops everything waiting, so nothing stays queued while in Failed.
    m_queue.Stop();
    m_queue.Take();
    close();
    m_state = State::Failed;
    emit unavailable();
}

void SpeechService::close() {
    if (m_state != State::Open)
        return;
    m_backend->Close();
    m_state = State::Closed;
}

bool SpeechService::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a fresh press of Ctrl itself stops speech. Auto-repeat and other keys pressed with
        // Ctrl held do not, and the event is passed on unchanged.
        if (key->key() == Qt::Key_Control && !key->isAutoRepeat())
            Stop();
    }
    return QObject::eventFilter(watched, event);
}
