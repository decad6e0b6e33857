#pragma once

// A speech server for the widget tests: records what it is told, and
// finishes each message at once unless asked to hold them.

#include "shell/SpeechBackend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FakeSpeechState {
    std::vector<std::string> said;
    int opens = 0;
    int closes = 0;
    int cancels = 0;
    int rate = 0;
    int volume = 0;
    int refusals = 0;          // the next Opens fail
    bool hold = false;         // messages are not finished until Finish()
    int failSays = 0;          // the next Says fail, as if the server had gone
    QStringList spawn;         // the command that starts the server
    std::function<void(int)> finished;
    std::vector<int> live;     // held messages
    int next = 1;

    void Finish() {
        if (live.empty() || !finished)
            return;
        const int id = live.front();
        live.erase(live.begin());
        finished(id);
    }
};

class FakeSpeech : public SpeechBackend {
public:
    explicit FakeSpeech(std::shared_ptr<FakeSpeechState> state) : m_s(std::move(state)) {}

    std::string Open(std::function<void(int)> finished) override {
        if (m_s->refusals > 0) {
            --m_s->refusals;
            return "refused";
        }
        ++m_s->opens;
        m_s->finished = std::move(finished);
        return {};
    }
    void Close() override {
        ++m_s->closes;
        m_s->finished = nullptr;
        m_s->live.clear();
    }
    int Say(const std::string& text) override {
        if (m_s->failSays > 0) {
            --m_s->failSays;
            return -1;
        }
        m_s->said.push_back(text);
        const int id = m_s->next++;
        if (m_s->hold)
            m_s->live.push_back(id);
        else if (m_s->finished)
            m_s->finished(id); // reported back later, as from another thread
        return id;
    }
    void Cancel() override {
        ++m_s->cancels;
        m_s->live.clear();
    }
    void SetRate(int rate) override { m_s->rate = rate; }
    void SetVolume(int volume) override { m_s->volume = volume; }
    QStringList SpawnCommand() const override { return m_s->spawn; }

private:
    std::shared_ptr<FakeSpeechState> m_s;
};
