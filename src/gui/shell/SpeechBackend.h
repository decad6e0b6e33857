#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

// The speech server as the speech service uses it: the desktop's
// speech-dispatcher, or a stand-in in tests.
class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;

    // Connects. Returns why it could not (empty when it did). From then on
    // `finished` is called, on any thread, with the number of each message
    // the server has finished speaking or dropped.
    virtual std::string Open(std::function<void(int id)> finished) = 0;
    // Disconnects; no `finished` call comes after this returns.
    virtual void Close() = 0;
    // Queues a text (UTF-8) behind whatever the server speaks; returns the
    // message's number, or -1 when the server is gone.
    virtual int Say(const std::string& text) = 0;
    // Drops what this program has the server speak or hold.
    virtual void Cancel() = 0;
    // The server's rate and volume, -100 to 100.
    virtual void SetRate(int rate) = 0;
    virtual void SetVolume(int volume) = 0;
    // A program to start the server with when it does not answer; empty
    // when the server is not ours to start.
    virtual QStringList SpawnCommand() const { return {}; }
};

// speech-dispatcher, where the desktop's screen reader speaks too.
std::unique_ptr<SpeechBackend> MakeSpeechdBackend();
