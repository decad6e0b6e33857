#pragma once

#include "display/SgrState.h"
#include "model/TriggerExtras.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the triggers that matched a line do to how it looks. Offsets count
// the characters of the line as the triggers read it: the line's bytes
// without escape sequences and zero bytes.
struct ShapeSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    const TriggerExtras* extras = nullptr;
    bool substitute = false;
    std::string substitution;
};

struct LineEffects {
    bool gag = false;
    // The first trigger that colours the whole line.
    const TriggerExtras* wholeLine = nullptr;
    // In line order, none overlapping another: where two matches overlap,
    // the one of the earlier trigger wins.
    std::vector<ShapeSpan> spans;

    bool Any() const { return gag || wholeLine || !spans.empty(); }
};

// Whether a match changes how its line looks at all.
bool ChangesLine(const TriggerExtras& extras);

// The effects of the matches (offsets into a text, in trigger order) on
// the line that takes the range [from, to) of that same text; `shift` is
// added to every match offset first (it may be negative).
LineEffects CollectLineEffects(const std::vector<const TriggerLineMatch*>& matches,
                               std::size_t from, std::size_t to, std::ptrdiff_t shift = 0);

// The colour sequence that paints a highlight over the server's colours
// as they stand in `server`.
std::string HighlightSequence(const TriggerExtras& extras, const SgrState& server);

// The line's bytes (no line end) as they are to be shown: substituted text
// in place of the matched text, highlights painted over the server's
// colours. Colour sequences inside a highlight still change what the
// server's colours are, and inside a substitution they are taken in; after
// either, the server's colours are given back as they would have stood, so
// the rest of the line (and the lines after it) look as sent. `server` is
// the server's colour state at the start of the line, and is left at its
// end.
std::string ShapeLine(std::string_view raw, const LineEffects& effects, SgrState& server);

// The text a substitution shows: control characters (line ends, escapes)
// left out, so that it cannot break its line or change colours.
std::string ShownSubstitution(std::string_view text);
