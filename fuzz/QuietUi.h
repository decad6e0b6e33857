#pragma once

#include "base/UserInterface.h"

#include <string>
#include <vector>

// A user interface that answers everything and records what it was asked.
struct QuietUi : UserInterface {
    void message(std::string_view text) override { messages.emplace_back(text); }
    bool askOkCancel(std::string_view) override { return true; }
    void playSound(const std::string& path) override { sounds.push_back(path); }
    void beep() override {}
    void showHelp(int) override {}

    std::vector<std::string> messages;
    std::vector<std::string> sounds;
};
