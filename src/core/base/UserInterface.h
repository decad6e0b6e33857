#pragma once

#include <string>
#include <string_view>

// Everything the core does that the user sees or hears outside a world's
// output goes through this interface: the GUI implements it with message
// boxes, a sound player and the help viewer; tests use a recording fake.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // An OK message box captioned "Tarn32" for an error or a refusal.
    virtual void message(std::string_view text) = 0;
    // The same box for a plain notice that nothing went wrong ("Log file
    // closed."); a front end without such a difference shows it as a message.
    virtual void notice(std::string_view text) { message(text); }
    // An OK / Cancel question; true when the user chose OK.
    virtual bool askOkCancel(std::string_view text) = 0;
    // Starts playing a wave file without waiting; a new sound cuts off one
    // still playing. A missing or unplayable file plays nothing.
    virtual void playSound(const std::string& path) = 0;
    virtual void beep() = 0;
    // Opens the built-in help at a topic; 0 is the contents page.
    virtual void showHelp(int topic) = 0;
};
