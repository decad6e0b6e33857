#pragma once

#include "base/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

// Records everything the core asks of the user; questions are answered from a
// queue (OK when it runs dry). Notices are messages too, and are also listed
// on their own.
class FakeUserInterface : public UserInterface {
public:
    void message(std::string_view text) override { messages.emplace_back(text); }
    void notice(std::string_view text) override {
        messages.emplace_back(text);
        notices.emplace_back(text);
    }
    bool askOkCancel(std::string_view text) override {
        questions.emplace_back(text);
        if (answers.empty())
            return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void playSound(const std::string& path) override { sounds.push_back(path); }
    void beep() override { ++beeps; }
    void showHelp(int topic) override { helpTopics.push_back(topic); }

    std::vector<std::string> messages;
    std::vector<std::string> notices;
    std::vector<std::string> questions;
    std::deque<bool> answers;
    std::vector<std::string> sounds;
    std::vector<int> helpTopics;
    int beeps = 0;
};
