#pragma once

#include "display/ScrollbackText.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Decides which new text of the output is read aloud. What one painted frame
// brought is read as one piece, so a burst does not flood the reader; only
// what is left out splits it. Left out are:
//   - local echo (typed commands and trigger answers as the window shows
//     them), unless the screen reader setting asks for it: the user knows
//     what was typed;
//   - with the screen reader setting, a line identical to the previous line
//     that came within a second of it (a flood of one line is read once).
// Text without a line end (a prompt) is read when its frame ends; the rest
// of its line follows when it comes.
class LineAnnouncer {
public:
    static constexpr std::int64_t kRepeatMs = 1000;

    struct Piece {
        int offset = 0;   // where the text starts in the output's text, in characters
        std::string text; // UTF-8
        bool operator==(const Piece&) const = default;
    };

    // Local echo wrote into these lines during the current frame.
    void MarkEcho(ScrollbackText::Touched lines);

    // What to read of one frame's change of the text; `nowMs` is a steady
    // clock reading. Forgets the frame's echo marks.
    std::vector<Piece> Frame(const ScrollbackText& text, const ScrollbackText::Change& change,
                             bool screenReader, std::int64_t nowMs);

private:
    bool IsEcho(ScrollbackText::Serial serial) const;

    std::vector<std::pair<ScrollbackText::Serial, ScrollbackText::Serial>> m_echo;
    bool m_hasPrevious = false;
    std::string m_previous;
    std::int64_t m_previousMs = 0;
};
