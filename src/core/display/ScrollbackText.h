#pragma once

// The scroll-back as one plain text, for assistive technology: the stored
// lines, oldest first, without their escape sequences, each complete line
// followed by '\n' (the incomplete newest line has none yet). The text is
// what the window shows, read in the session's character set and held as
// UTF-8; offsets count characters (code points), as the accessibility bus
// counts them. In 7-bit every stored byte is one character and one column;
// in the other sets a character takes its display width on the grid, so a
// wide character is two columns and a combining mark none.
//
// The text is a mirror that catches up with the store when asked (Sync), once
// per painted frame, so that what a reader is told about (the changes Sync
// returns) and what it can query always agree, however many blocks arrived in
// between. Lines are named by serial numbers that count every line the store
// ever began: a line keeps its serial while it is continued, and store line
// index i is serial NewestSerial() - i.
//
// For the output window:
//     text.Added(result);           after every OutputBuffer::AddText
//     text.Start(buffer, charset);  when a reader first looks, and again
//                                   when the character set changes (no change)
//     Change c = text.Sync(buffer); once per frame while started

#include "display/OutputBuffer.h"
#include "display/Selection.h"
#include "base/AppSettings.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

struct TextRange {
    int start = 0;
    int end = 0; // one past the last character
    bool operator==(const TextRange&) const = default;
};

class ScrollbackText {
public:
    using Serial = std::uint64_t;

    // What one Sync changed, in the order a reader has to apply it (texts in
    // UTF-8, offsets in characters): the
    // oldest lines left from offset 0, then (at tailFrom, an offset in the
    // text after that removal) `removedTail` was replaced by `inserted`.
    // Text only grows at the end; a tail is removed only when the newest,
    // incomplete line was rewritten (a wrap moved its last word, an erase
    // sequence blanked it).
    struct Change {
        std::string removedAtStart;
        int tailFrom = 0;
        std::string removedTail;
        std::string inserted;
        // The line in which `inserted` begins; each '\n' in it moves on to
        // the next serial.
        Serial firstSerial = 0;

        bool IsEmpty() const {
            return removedAtStart.empty() && removedTail.empty() && inserted.empty();
        }
    };

    // The lines one AddText call wrote into, both ends included; none when
    // first > last.
    struct Touched {
        Serial first = 1;
        Serial last = 0;
    };
    // Counts the lines one AddText call began. Cheap; called for every call,
    // whether the mirror runs or not.
    Touched Added(const AddTextResult& result) {
        Touched touched;
        touched.first = m_newestSerial + (result.continuedNewest ? 0 : 1);
        m_newestSerial += static_cast<Serial>(result.newLines);
        touched.last = m_newestSerial;
        return touched;
    }
    // The serial of the store's newest line now (0 while it is empty).
    Serial NewestSerial() const { return m_newestSerial; }

    bool IsStarted() const { return m_started; }
    // Mirrors the store as it is, read in `charset`, reporting nothing.
    void Start(const OutputBuffer& buffer, CharacterSet charset = CharacterSet::SevenBit);
    CharacterSet Charset() const { return m_charset; }
    // Catches up with the store.
    Change Sync(const OutputBuffer& buffer);

    int Length() const { return static_cast<int>(m_end - m_base); }
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // The characters from start to end, both clamped to the text, in UTF-8.
    std::string Text(int start, int end) const;
    // The character at an offset inside the text (0 outside it).
    char32_t At(int offset) const;

    // The mirrored lines' serials: FirstSerial() to FirstSerial() + LineCount() - 1.
    Serial FirstSerial() const { return m_firstSerial; }
    bool HasLine(Serial serial) const {
        return serial >= m_firstSerial && serial - m_firstSerial < m_lines.size();
    }
    // The line's text without its line end.
    std::string LineText(Serial serial) const;
    // The line's characters, its line end included.
    TextRange LineRange(Serial serial) const;
    // The line holding an offset; the end of the text belongs to the last
    // line, or to none (FirstSerial() + LineCount()) after a line end.
    Serial SerialAt(int offset) const;

    // Reading units around an offset, as lines and words are read aloud.
    // Line: the line with its line end. Word: from a word's first character
    // to the next word's (the spaces and signs after a word go with it; text
    // before the first word is a unit of its own). Character: one character.
    // An offset at or past the end of the text gives an empty range there,
    // except for the line unit of an incomplete newest line.
    TextRange LineAt(int offset) const;
    TextRange WordAt(int offset) const;
    TextRange CharacterAt(int offset) const;

    // Where a grid place of the store (its line index counted from the
    // newest, as the window names it) lies in the text: columns beyond a
    // line's text end at its line end; lines newer than the mirror end at the
    // end of the text, lines older at 0.
    int OffsetOf(TextPoint point) const;
    // The grid place of an offset (line index counted from the newest store
    // line).
    TextPoint PointOf(int offset) const;
    // The selected characters of a window selection, in reading order;
    // empty (at 0) when nothing is selected.
    TextRange SelectionRange(const TextSelection& selection) const;

    // Where the reader's caret stands; it moves with the text when old lines
    // leave, and stays inside it.
    int Caret() const { return m_caret; }
    void SetCaret(int offset);

    // Characters in some UTF-8 text.
    static int CharacterCount(std::string_view utf8);

private:
    struct Line {
        std::string text; // UTF-8, with the line end when complete
        int length = 0;   // characters
        bool Ended() const { return !text.empty() && text.back() == '\n'; }
        bool Ascii() const { return static_cast<int>(text.size()) == length; }
    };

    // Text of store line `index` as the window shows it: without escape
    // sequences, and with the control characters that the store keeps
    // visible (a lone ESC) as spaces, plus a line end when the line is
    // complete.
    Line LineFromStore(const OutputBuffer& buffer, int index) const;
    void Push(Line line);
    std::size_t IndexAt(int offset) const;
    // Grid columns and characters within one line.
    int ColumnOf(const Line& line, int character) const;
    int CharacterOf(const Line& line, int column) const;
    bool IsWordStart(int offset) const;
    bool IsWordCharacter(int offset) const;

    Serial m_newestSerial = 0;
    bool m_started = false;
    Serial m_firstSerial = 1;
    CharacterSet m_charset = CharacterSet::SevenBit;
    std::deque<Line> m_lines;
    // Start of each line counted from the beginning of the run, so that old
    // lines leaving move no number; the text's offset 0 is m_base.
    std::deque<std::int64_t> m_starts;
    std::int64_t m_base = 0;
    std::int64_t m_end = 0;
    int m_caret = 0;
};
