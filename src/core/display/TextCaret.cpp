/*
 * Moves the output's keyboard caret over a ScrollbackText and returns the new offset. Line and
 * page moves find the caret's line by its serial and step through line serials, clamped to the
 * oldest and newest line held. They then land at the remembered place in the line, m_goal, cut to
 * the target line's text. Every other move clears m_goal, so the next line move takes its place
 * afresh. Every result is clamped to LastPlace.
 */
#include "display/TextCaret.h"

#include <algorithm>

namespace {

// The characters of a line before its line end.
int TextLength(const ScrollbackText& text, TextRange line) {
    // A line's range ends after its line feed when it has one, and the last line may have none, so
    // only a trailing '\n' is taken off; "ab\n" gives 2, "ab" gives 2 too.
    const bool ended = line.end > line.start && text.At(line.end - 1) == U'\n';
    return line.end - line.start - (ended ? 1 : 0);
}

} // namespace

int TextCaret::LastPlace(const ScrollbackText& text) {
    const int length = text.Length();
    // For "ab\ncd\n" (length 6) this is 5, after the 'd'; "ab\ncd" also gives 5.
    return length > 0 && text.At(length - 1) == U'\n' ? length - 1 : length;
}

int TextCaret::Move(const ScrollbackText& text, int caret, CaretMove move, int pageLines) {
    const int last = LastPlace(text);
    // Clamped first so that LineAt and SerialAt get an offset inside the text.
    caret = std::clamp(caret, 0, last);
    const bool lineMove = move == CaretMove::PreviousLine || move == CaretMove::NextLine ||
                          move == CaretMove::PreviousPage || move == CaretMove::NextPage;
    const TextRange line = text.LineAt(caret);
    if (!lineMove)
        m_goal = -1;

    int to = caret;
    switch (move) {
    case CaretMove::PreviousCharacter: to = caret - 1; break;
    case CaretMove::NextCharacter: to = caret + 1; break;
    // Uses the word holding the character before the caret; at offset 0 there is none, so the
    // caret stays at 0.
    case CaretMove::PreviousWord: to = caret > 0 ? text.WordAt(caret - 1).start : 0; break;
    case CaretMove::NextWord: to = text.WordAt(caret).end; break;
    case CaretMove::LineStart: to = line.start; break;
    case CaretMove::LineEnd: to = line.start + TextLength(text, line); break;
    case CaretMove::TextStart: to = 0; break;
    case CaretMove::TextEnd: to = last; break;
    case CaretMove::PreviousLine:
    case CaretMove::NextLine:
    case CaretMove::PreviousPage:
    case CaretMove::NextPage: {
        if (text.LineCount() == 0)
            return caret;
        // Set only by the first of a run of line moves, so a short line passed on the way does not
        // shorten the place aimed for.
        if (m_goal < 0)
            m_goal = caret - line.start;
        const int lines = move == CaretMove::PreviousLine || move == CaretMove::NextLine
                              ? 1
                              : std::max(1, pageLines);
        const bool up = move == CaretMove::PreviousLine || move == CaretMove::PreviousPage;
        const auto first = static_cast<std::int64_t>(text.FirstSerial());
        const std::int64_t newest = first + text.LineCount() - 1;
        const std::int64_t from = static_cast<std::int64_t>(text.SerialAt(caret));
        // With FirstSerial 100 and 5 lines, newest is 104; from 102 a page of 10 up gives 100.
        const std::int64_t target = std::clamp(from + (up ? -lines : lines), first, newest);
        // On the first or last line a further line move leaves the caret where it is in the line.
        if (target == from)
            return caret;
        const TextRange range = text.LineRange(static_cast<ScrollbackText::Serial>(target));
        // With m_goal 8 and a target line "abc\n", the caret goes to range.start + 3. m_goal stays
        // 8, so a longer line after it gets place 8 again.
        to = range.start + std::min(m_goal, TextLength(text, range));
        break;
    }
    }
    return std::clamp(to, 0, last);
}
