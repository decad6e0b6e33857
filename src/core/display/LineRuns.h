#pragma once

#include "display/Colours.h"
#include "base/AppSettings.h"

#include <string_view>

// A stretch of one stored line that paints in one pair of colours.
struct TextRun {
    std::string_view text; // the stored bytes of plain characters; a lone ESC is one of them
    int column = 0;        // column of the first character within the line
    int columns = 0;       // display columns the run takes
    Colour foreground = 0;
    Colour background = 0;
    bool underline = false;
};

// Walks a stored line as runs of plain characters, applying the colour
// sequences between them to a colour state that the caller keeps from line
// to line. Other escape sequences are passed over and occupy no column.
//
//     LineRuns runs(buffer.Line(i), state, colours, charset);
//     for (TextRun run; runs.Next(run);)
//         draw(run.column, run.text, run.foreground, run.background);
//
// Outside 7-bit, characters take their display width (CharacterCoding.h):
// the painter places each character of a run at its own column. In 7-bit,
// bytes from 0x80 up (kept in lines stored under another character set)
// are passed over and take no column.
//
// Next applies the colour sequences that end the line before it reports the
// end, so `state` is ready for the following line. The line must outlive the
// walk: runs point into it.
class LineRuns {
public:
    LineRuns(std::string_view line, ColourState& state, const UserColours& colours,
             CharacterSet charset = CharacterSet::SevenBit);

    bool Next(TextRun& run);

private:
    std::string_view m_line;
    ColourState& m_state;
    const UserColours& m_colours;
    CharacterSet m_charset;
    std::size_t m_pos = 0;
    int m_column = 0;
};
