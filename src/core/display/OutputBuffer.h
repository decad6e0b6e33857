#pragma once

// The scroll-back of a world window: the last lines shown (500 unless the
// player keeps more), as text with its colour sequences, built from blocks of
// server text and local output.
//
// For the output window (GUI side)
// --------------------------------
// Adding text:
//     AddTextResult r = buffer.AddText(block, settings);
// where `settings` carries the profile values at the moment of the call
// ("Wrap"/"Screen", "Wrap"/"Word", "Wrap"/"Indent", "Sounds"/"Bell") and the
// window's current column count (client width / character width). Then:
//   - r.newLines lines have scrolled in at the bottom: move the window content
//     up by r.newLines * lineHeight (the window is meant to move in steps of
//     OutputBuffer::kScrollStep lines; one move per block gives the same
//     picture) and repaint the rows the move uncovered.
//   - r.continuedNewest: the newest line was taken up again and grew; repaint
//     the bottom text row as well.
//   - r.bells > 0: bell characters arrived with the bell sound on; call
//     UserInterface::beep() (once is enough: beeps do not queue).
// When the connection closes, call EndLine() so that the next text starts a
// new row even if the server's last line had no line end.
//
// Painting: Line(0) is the newest line, Line(LineCount() - 1) the oldest.
// With `offset` newest lines scrolled below the window and `rows` =
// clientHeight / lineHeight, line i belongs to the row whose top is
// clientBottom - (i - offset + 1) * lineHeight; paint from
// i = min(offset + rows + 1, LineCount() - 1) down to i = offset, skipping
// lines whose row is outside the area being repainted. Walk each painted
// line with LineRuns (display/LineRuns.h) over the window's one ColourState
// (display/Colours.h), which persists from line to line and paint to paint
// and is Reset only at creation and when the user's colours change:
//     LineRuns runs(buffer.Line(i), state, colours);
//     for (TextRun run; runs.Next(run);)
//         draw run.text at x = run.column * charWidth in run.foreground on
//         run.background (swapped for selected columns).
// Selection columns count plain characters as runs do; StripEscapes
// (display/Escape.h) turns a stored line into clipboard text.

#include "base/AppSettings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The profile values and window facts that AddText reads at the moment of
// use. Plain values, so that the store knows nothing of the profile.
struct TextSettings {
    bool wrapToScreen = false;  // "Wrap"/"Screen": wrap at screenColumns, else at 80
    int screenColumns = 80;     // the window's current column count
    bool wordWrap = false;      // "Wrap"/"Word"
    bool indentWrapped = false; // "Wrap"/"Indent": continuation lines start with two spaces
    bool bellSound = true;      // "Sounds"/"Bell"
    // How bytes of 0x80 and above read, and which escape grammar applies.
    // In 7-bit the original display stands unchanged; in the others the
    // columns count display columns (wide 2, combining marks 0).
    CharacterSet charset = CharacterSet::SevenBit;

    int WrapWidth() const { return wrapToScreen ? screenColumns : 80; }
};

// What one AddText call means for the window.
struct AddTextResult {
    int newLines = 0;             // lines that scrolled in at the bottom
    int bells = 0;                // bell characters to beep for (0 with the bell sound off)
    bool continuedNewest = false; // the incomplete newest line was continued
};

class OutputBuffer {
public:
    // Lines kept unless the player asks for another length, and the most a
    // player can ask for.
    static constexpr int kMaxLines = 500;
    static constexpr int kLongestScrollback = 1000000;
    // A line, colour sequences included, never grows past this buffer (with
    // its terminator); colour sequences that would not fit are dropped.
    static constexpr std::size_t kLineBufferSize = 32767;
    static constexpr int kScrollStep = 5;

    explicit OutputBuffer(int maxLines = kMaxLines);

    // The lines kept (clamped to 1..kLongestScrollback). A shorter length
    // lets the oldest lines go at once.
    void SetMaxLines(int maxLines);
    int MaxLines() const { return m_maxLines; }

    // Appends a block of text: honours the escape sequences of the shared
    // grammar, line ends (CR LF and LF CR count once, also when split between
    // two blocks), tabs and bells, drops
    // other control characters and bytes 0x80-0xFF, and wraps. A block that
    // ends inside a line leaves that line incomplete; the next block
    // continues it. Changing the settings later does not rewrap stored lines.
    AddTextResult AddText(std::string_view text, const TextSettings& settings);

    // Marks the newest line complete, so that the next text starts a new line.
    void EndLine() {
        m_newestComplete = true;
        m_pairPending = 0;
    }

    // Empties the incomplete newest line (nothing when the newest line is
    // complete); the next AddText continues the empty line.
    void ClearOpenLine() {
        if (!m_newestComplete && m_count > 0)
            m_lines[static_cast<std::size_t>(m_newest)].clear();
    }

    bool IsNewestLineComplete() const { return m_newestComplete; }
    int LineCount() const { return m_count; }
    // Line `index`, 0 being the newest; valid until the next AddText.
    std::string_view Line(int index) const;

private:
    void PushLine(const char* text, std::size_t length);

    int Slot(int index) const {
        const int size = static_cast<int>(m_lines.size());
        return (m_newest - index + size) % size;
    }
    // Lays the ring out oldest first from slot 0 and resizes it.
    void Unroll(std::size_t size);

    // The store is a ring: m_newest is the slot of line 0 and the slots
    // before it (wrapping around) hold the older lines. Slots keep their
    // capacity, so a full store stores new lines without allocating. The
    // ring grows (doubling) as lines come, up to the length kept, so a long
    // scroll-back costs memory only once it has been filled, and trimming
    // at the limit reuses the oldest slot: nothing moves.
    std::vector<std::string> m_lines;
    int m_maxLines = kMaxLines;
    int m_newest = -1;
    int m_count = 0;
    bool m_newestComplete = true;
    // The partner of a lone CR or LF that ended the last block: when the next
    // block begins with it, the two were one line end split by a read.
    char m_pairPending = 0;

    std::string m_oldPart; // the incomplete newest line, taken out to be read again
    std::unique_ptr<char[]> m_lineBuffer;
};
