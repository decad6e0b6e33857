#pragma once

#include "display/ScrollbackText.h"

// Where the keyboard caret of the output goes, as in a read-only terminal:
// by characters, words (to the start of a word), lines, pages and to either
// end. Across lines it keeps its place in the line, as an editor does, even
// when a shorter line comes in between. It never goes past the last line's
// text onto the empty place after a final line end.
enum class CaretMove {
    PreviousCharacter,
    NextCharacter,
    PreviousWord,
    NextWord,
    PreviousLine,
    NextLine,
    LineStart,
    LineEnd,
    PreviousPage,
    NextPage,
    TextStart,
    TextEnd,
};

class TextCaret {
public:
    // The caret's offset after `move` from `caret`; `pageLines` lines make a page.
    int Move(const ScrollbackText& text, int caret, CaretMove move, int pageLines = 1);
    // The caret was put somewhere by other means: the next line move starts
    // from its own place in the line.
    void Forget() { m_goal = -1; }

    // The furthest the caret goes: the end of the last line's text.
    static int LastPlace(const ScrollbackText& text);

private:
    int m_goal = -1; // the place in the line that line moves aim for
};
