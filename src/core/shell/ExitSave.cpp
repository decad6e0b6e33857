/*
 * Builds the question texts for quitting or closing a window while worlds are connected, and runs
 * the save at exit. SaveBeforeQuitting uses only the three injected steps: it saves, asks, and may
 * choose another path, until a save succeeds or the player decides.
 */
#include "shell/ExitSave.h"

std::string QuitWithConnectedQuestion(int connected) {
    return connected == 1 ? std::string("1 world is connected. Disconnect and quit?")
                          : std::to_string(connected) +
                                " worlds are connected. Disconnect and quit?";
}

std::string CloseConnectedQuestion(const std::string& worldName) {
    return worldName + " is connected. Disconnect and close this window?";
}

std::string SaveFailedQuestion(const std::string& failure) {
    return failure +
           "\n\nThe world list has not been saved. Try again, save it somewhere else, or quit "
           "without saving it?";
}

bool SaveBeforeQuitting(const std::string& path, const ExitSaveSteps& steps) {
    std::optional<std::string> failure = steps.save(path);
    // The loop ends only when a save returns no failure, or on Discard or Cancel. Retry saves to
    // the original path again, while SaveElsewhere saves to the chosen path, so the next failure
    // message can come from either path.
    while (failure) {
        switch (steps.ask(*failure)) {
        case SaveFailureChoice::Retry:
            failure = steps.save(path);
            break;
        case SaveFailureChoice::SaveElsewhere:
            // A cancelled choice of file asks the question again: nothing
            // has been saved yet.
            if (std::optional<std::string> other = steps.chooseElsewhere())
                failure = steps.save(*other);
            break;
        case SaveFailureChoice::Discard:
            return true;
        case SaveFailureChoice::Cancel:
            return false;
        }
    }
    return true;
}
