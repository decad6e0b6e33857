#pragma once

#include "display/ScrollbackText.h"

#include <cstdint>
#include <optional>
#include <string>

// The review keys of a world window: key 1 to 9 say the 1st to 9th newest
// line, key 0 the current prompt; the same key again within a second copies
// what it said. Lines are those with something to hear, as speech skips the
// blank ones; the line still coming in at the bottom is the prompt's, not
// one of the nine.
class LineReview {
public:
    static constexpr std::int64_t kTwiceMs = 1000;
    static constexpr int kLines = 9;

    // A prompt is on screen: the newest line, still without a line end.
    // `marked`: the server marked it as a prompt (telnet GA or EOR). Once a
    // server has marked one, unmarked text at the end of a frame is a line
    // still coming in, not a prompt.
    void NotePrompt(std::string_view text, bool marked);

    struct Answer {
        std::string speak;
        std::optional<std::string> copy; // to the clipboard
    };
    // Key `n` (0 to 9) pressed at `nowMs` (a steady clock).
    Answer Press(int n, const ScrollbackText& text, std::int64_t nowMs);

    // What the keys say when there is nothing to say.
    static std::string NoLineText(int n);
    static constexpr const char* kNoPromptText = "No prompt";
    static constexpr const char* kCopiedText = "Copied";

private:
    std::string PromptNow(const ScrollbackText& text) const;

    std::string m_prompt;
    bool m_marked = false;
    int m_lastKey = -1;
    std::int64_t m_lastMs = 0;
    std::optional<std::string> m_lastText;
};

// The n-th newest complete line with something to hear (1: the newest),
// blanks trimmed; nothing when there are fewer.
std::optional<std::string> NewestLine(const ScrollbackText& text, int n);
