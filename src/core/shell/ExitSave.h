#pragma once

#include <functional>
#include <optional>
#include <string>

// Leaving the program, or a world window, while worlds are connected, and
// the world list save at exit when it fails.

// "3 worlds are connected. Disconnect and quit?"
std::string QuitWithConnectedQuestion(int connected);
// "Aardwolf is connected. Disconnect and close this window?"
std::string CloseConnectedQuestion(const std::string& worldName);

// What the player chose after the world list could not be saved at exit.
enum class SaveFailureChoice { Retry, SaveElsewhere, Discard, Cancel };

// The question after a failed save: the failure, then what may be done.
std::string SaveFailedQuestion(const std::string& failure);

struct ExitSaveSteps {
    // Saves the world list to a path; the failure's message, or nothing.
    std::function<std::optional<std::string>(const std::string& path)> save;
    // Asks what to do after a failure.
    std::function<SaveFailureChoice(const std::string& failure)> ask;
    // Another path to save to; nothing when the player cancelled.
    std::function<std::optional<std::string>()> chooseElsewhere;
};

// The save at exit. The world list goes to its own path; while that, or a
// path chosen elsewhere, fails, the player is asked again. True when the
// program may end: the list was saved somewhere, or the player chose to
// discard it. False when the player chose to stay.
bool SaveBeforeQuitting(const std::string& path, const ExitSaveSteps& steps);
