#pragma once

#include "display/SpeechQueue.h"

#include <QObject>

#include <memory>
#include <string>

class QProcess;
class SpeechBackend;
struct AppSettings;

// The client's voice: speaks the lines it is given, in order, through the
// desktop's speech server while the screen reader setting is on. Ctrl alone
// stops it at once, as it stops a screen reader. The server is reached when
// there is first something to say; if it cannot be had, `unavailable` is
// signalled once, and speech stays quiet until the settings change.
class SpeechService : public QObject {
    Q_OBJECT
public:
    SpeechService(const AppSettings& settings, std::unique_ptr<SpeechBackend> backend,
                  QObject* parent = nullptr);
    ~SpeechService() override;

    // A line to speak after those before it.
    void Say(const std::string& text);
    // A text to speak at once, in place of whatever is spoken or waiting.
    void Interrupt(const std::string& text);
    // Silence: what is spoken stops and what waits is dropped.
    void Stop();
    // The screen reader setting, the rate or the volume changed. Switching
    // the setting on again tries a server that could not be had before.
    void SettingsChanged();

    bool IsOpen() const { return m_state == State::Open; }
    const SpeechQueue& queue() const { return m_queue; }

signals:
    void unavailable();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Closed, Spawning, Open, Failed };

    bool enabled() const;
    // Reaches the server unless it is there already or being started.
    void open();
    bool tryOpen();
    void applyVoice();
    void pump();
    void fail();
    void close();

    const AppSettings& m_settings;
    std::unique_ptr<SpeechBackend> m_backend;
    SpeechQueue m_queue;
    State m_state = State::Closed;
    QProcess* m_spawn = nullptr;
    bool m_reopened = false; // the server was reached again after it went away
};
