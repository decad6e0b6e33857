#pragma once

#include "connection/ConnectionText.h"

#include <chrono>

class CMudDoc;
class CMudView;
class UserInterface;
struct AppSettings;

// What a world window needs from the application around it. The application
// gives its settings, document and main frame through this; widget tests give
// a small stand-in.
class WorldHost {
public:
    virtual ~WorldHost() = default;

    virtual AppSettings& settings() = 0;
    virtual UserInterface& ui() = 0;
    // The one world list document, or null while none is open.
    virtual CMudDoc* document() = 0;

    // The wait before connecting again after a failed attempt.
    virtual std::chrono::milliseconds retryDelay(int failedAttempts) {
        return RetryDelay(failedAttempts);
    }
    // The active world window of the main frame.
    virtual bool isActiveView(const CMudView*) const { return false; }
    // The connected-world list and the macro captions may have changed.
    virtual void RefreshWorldBar() {}
    // A world window's title may have changed.
    virtual void titleChanged(CMudView*) {}
    // A world window is going away (the document saves itself then).
    virtual void viewClosing(CMudView*) {}
};
