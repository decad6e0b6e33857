#pragma once

#include "base/UserInterface.h"

#include <cstdio>
#include <string>
#include <vector>

// The core's user-interface calls on a terminal: messages go to standard
// error, one per line; questions are answered OK; sounds are only recorded.
class CliUserInterface : public UserInterface {
public:
    explicit CliUserInterface(bool printMessages = true) : m_print(printMessages) {}
    void message(std::string_view text) override {
        messages.emplace_back(text);
        if (m_print) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fputc('\n', stderr);
        }
    }
    bool askOkCancel(std::string_view text) override {
        message(text);
        return true;
    }
    void playSound(const std::string& path) override { sounds.push_back(path); }
    void beep() override {}
    void showHelp(int) override {}

    std::vector<std::string> messages;
    std::vector<std::string> sounds;

private:
    bool m_print;
};
