#pragma once

#include "display/LineAnnouncer.h"

#include <string>
#include <string_view>
#include <vector>

// What of a world's new text is spoken, and for which world windows.
//
// The announcer has already left out what is not read (echo without the
// screen reader setting, quick repeats); speech takes what is left one line
// at a time, so that a long burst can be stopped between lines and the
// screen reader's own speech can come in between. A line without anything
// to hear (empty, or spaces only) is not spoken.

// Whether the lines of a world window are spoken, and if so with the
// world's name before them.
enum class Heard { Not, Plain, Named };

struct SpeechScope {
    bool screenReader = false;    // the screen reader setting
    bool appActive = false;       // the client has the keyboard
    bool viewActive = false;      // the window is the active world window
    bool speakInactive = false;   // speak while another program has the keyboard
    bool speakBackground = false; // speak the world windows in the background
};

Heard WhoIsHeard(const SpeechScope& scope);

// The utterances of one frame's pieces, in order: each line of text with its
// spaces trimmed, `name` and ": " before it when it is not empty. A piece
// without a line end (a prompt, or the start of a line that is still
// coming) is spoken as it stands; the rest of its line comes as a piece of
// its own.
std::vector<std::string> SpokenLines(const std::vector<LineAnnouncer::Piece>& pieces,
                                     std::string_view name = {});

// Spaces, tabs and other blanks at both ends removed (ASCII blanks only: the
// text is UTF-8).
std::string_view TrimBlanks(std::string_view text);

// The status line a world window shows when speech cannot be had.
inline constexpr const char* kSpeechUnavailableLine =
    "%%% Speech is not available: speech-dispatcher is not running.\n";
