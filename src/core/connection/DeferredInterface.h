#pragma once

#include "base/UserInterface.h"

#include <string>
#include <utility>
#include <vector>

// Holds back the sounds and messages of firing triggers until the block
// that fired them is shown, so that they come after its text as they
// always have, although the triggers now run before it is shown (what the
// text looks like depends on them). Everything else goes straight through.
class DeferredInterface : public UserInterface {
public:
    explicit DeferredInterface(UserInterface& ui) : m_ui(ui) {}

    void message(std::string_view text) override { m_held.emplace_back(false, std::string(text)); }
    void playSound(const std::string& path) override { m_held.emplace_back(true, path); }
    void notice(std::string_view text) override { m_ui.notice(text); }
    bool askOkCancel(std::string_view text) override { return m_ui.askOkCancel(text); }
    void beep() override { m_ui.beep(); }
    void showHelp(int topic) override { m_ui.showHelp(topic); }

    // Hands on what was held, in order. A message box may take more text
    // in meanwhile; it is handled as a block of its own.
    void Release() {
        std::vector<std::pair<bool, std::string>> held;
        held.swap(m_held);
        for (auto& [sound, text] : held) {
            if (sound)
                m_ui.playSound(text);
            else
                m_ui.message(text);
        }
    }

private:
    UserInterface& m_ui;
    std::vector<std::pair<bool, std::string>> m_held;
};
