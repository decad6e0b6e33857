/*
 * Mirrors the stored scroll-back as one flat sequence of characters for reading and moving a
 * caret, oldest line first. Each held line is UTF-8 with its escape sequences removed, and has a
 * '\n' after it unless it is an unfinished newest line. Lines are named by serials that rise by
 * one per line, and offsets count characters from the start of the oldest held line. Start fills
 * the mirror; Sync then drops lines the store has let go, re-reads an unended newest line, appends
 * new lines and reports the change. The remaining methods map between offsets, words, lines and
 * the grid points (line counted from the newest, column) the window uses.
 */
#include "display/ScrollbackText.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"

#include <utf8proc.h>

#include <algorithm>

namespace {

// A continuation byte has the bit pattern 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte position of character `n` of valid UTF-8 text (its size past the end).
std::size_t ByteOf(std::string_view text, int n) {
    std::size_t pos = 0;
    // Each step moves past one lead byte and then its continuation bytes. In "aéb" (61 C3 A9 62),
    // character 2 starts at byte 3.
    for (; n > 0 && pos < text.size(); --n)
        for (++pos; pos < text.size() && IsContinuation(text[pos]);)
            ++pos;
    return pos;
}

// Steps over the character at `pos` of valid UTF-8 text, adding the columns
// it takes.
std::size_t StepColumns(std::string_view text, std::size_t pos, int& column) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
        ++column;
        return pos + 1;
    }
    // A sequence length of 0 is taken as 1, so the scan always moves forward.
    const std::size_t n = std::max<std::size_t>(1, Utf8SequenceLength(text.substr(pos)));
    column += CharWidth(DecodeUtf8(text.substr(pos, n)));
    return pos + n;
}

char32_t CodeAt(std::string_view text, std::size_t pos) {
    const std::size_t n = std::max<std::size_t>(1, Utf8SequenceLength(text.substr(pos)));
    return n == 1 ? static_cast<unsigned char>(text[pos]) : DecodeUtf8(text.substr(pos, n));
}

bool IsPlainAscii(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Letters, marks and digits of any script make words; signs and spaces part them.
bool IsWordCode(char32_t c) {
    // In ASCII only letters, digits and underscore count as word characters, so ASCII signs always
    // separate words.
    if (c < 0x80)
        return IsPlainAscii(c);
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

} // namespace

int ScrollbackText::CharacterCount(std::string_view utf8) {
    int count = 0;
    // Counts lead bytes, which gives the character count only for valid UTF-8.
    for (char c : utf8)
        count += IsContinuation(c) ? 0 : 1;
    return count;
}

ScrollbackText::Line ScrollbackText::LineFromStore(const OutputBuffer& buffer, int index) const {
    const std::string_view stored = buffer.Line(index);
    const EscapeGrammar grammar = GrammarFor(m_charset);
    Line line;
    line.text.reserve(stored.size() + 1);
    for (std::size_t pos = 0; pos < stored.size();) {
        // A length above 1 is an escape sequence and is skipped whole; a length of 0 ends the scan
        // at that point.
        const std::size_t n = EscapeLength(stored.substr(pos), grammar);
        if (n == 0)
            break;
        if (n != 1) {
            pos += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(stored[pos]);
        // This check comes before the ASCII branch, so in 7-bit no stored high byte reaches the
        // text.
        if (b >= 0x80 && m_charset == CharacterSet::SevenBit) {
            ++pos; // 7-bit shows none of them, however the line was stored
            continue;
        }
        if (b < 0x80) {
            // A lone ESC is painted as a character cell; read aloud it is
            // noise, and a space keeps the columns where the grid has them.
            AppendUtf8(line.text, b < 0x20 || b == 0x7F ? char32_t(' ') : char32_t(b));
            ++line.length;
            ++pos;
            continue;
        }
        // A character the display does not show adds nothing to the line, but its bytes are still
        // stepped over.
        const DisplayChar c = ReadDisplayChar(stored.substr(pos), m_charset);
        if (c.Shown()) {
            AppendUtf8(line.text, c.code);
            ++line.length;
        }
        pos += c.length;
    }
    // Only the newest line (index 0) can lack its '\n', and only until the store marks it
    // complete. Sync uses Ended() to decide whether to re-read that line.
    if (index > 0 || buffer.IsNewestLineComplete()) {
        line.text += '\n';
        ++line.length;
    }
    return line;
}

void ScrollbackText::Push(Line line) {
    // Starts are absolute and only ever grow, so dropping old lines changes m_base and leaves the
    // later starts as they are.
    m_starts.push_back(m_end);
    m_end += line.length;
    m_lines.push_back(std::move(line));
}

void ScrollbackText::Start(const OutputBuffer& buffer, CharacterSet charset) {
    m_started = true;
    m_charset = charset;
    m_lines.clear();
    m_starts.clear();
    m_base = m_end = 0;
    m_caret = 0;
    const int count = buffer.LineCount();
    // The newest line takes m_newestSerial. With m_newestSerial 10 and 3 stored lines, the held
    // serials are 8, 9 and 10, read from indices 2, 1 and 0.
    m_firstSerial = m_newestSerial + 1 - static_cast<Serial>(count);
    for (int i = count - 1; i >= 0; --i)
        Push(LineFromStore(buffer, i));
}

ScrollbackText::Change ScrollbackText::Sync(const OutputBuffer& buffer) {
    Change change;
    const int count = buffer.LineCount();
    // This relies on m_newestSerial already naming the store's current newest line.
    const Serial storeFirst = m_newestSerial + 1 - static_cast<Serial>(count);

    int removedCharacters = 0;
    // If 8 to 10 are held and the store now holds 10 to 12, serials 8 and 9 are dropped here, and
    // 11 and 12 are appended below.
    while (!m_lines.empty() && m_firstSerial < storeFirst) {
        change.removedAtStart += m_lines.front().text;
        removedCharacters += m_lines.front().length;
        m_lines.pop_front();
        m_starts.pop_front();
        ++m_firstSerial;
    }
    if (m_lines.empty()) {
        m_firstSerial = storeFirst;
        // When nothing is left, the base moves to the end, so Length() is 0 and new lines start
        // from m_end.
        m_base = m_end;
    } else {
        m_base = m_starts.front();
    }

    const Serial next = m_firstSerial + m_lines.size();
    // Unless the last line changes, the change begins at the old end, after removal.
    change.tailFrom = Length();
    change.firstSerial = next;

    // Only the newest line can have changed since it was mirrored, and only
    // while it had no line end.
    if (!m_lines.empty() && !m_lines.back().Ended()) {
        const Serial back = next - 1;
        Line now = LineFromStore(buffer, static_cast<int>(m_newestSerial - back));
        Line& old = m_lines.back();
        if (now.text != old.text) {
            const auto diff =
                std::mismatch(old.text.begin(), old.text.end(), now.text.begin(), now.text.end());
            auto same = static_cast<std::size_t>(diff.first - old.text.begin());
            // The texts part inside a character: it changed as a whole.
            while (same > 0 && ((same < old.text.size() && IsContinuation(old.text[same])) ||
                                (same < now.text.size() && IsContinuation(now.text[same]))))
                --same;
            const int sameCharacters = CharacterCount(std::string_view(old.text).substr(0, same));
            // This is a character offset: the line's start relative to the base plus the unchanged
            // characters.
            change.tailFrom = static_cast<int>(m_starts.back() - m_base) + sameCharacters;
            change.removedTail = old.text.substr(same);
            change.inserted = now.text.substr(same);
            change.firstSerial = back;
            // The rewritten line is the last held line, so no other start moves; only the end
            // does.
            m_end += now.length - old.length;
            old = std::move(now);
        }
    }

    // Every store line newer than the last mirrored one is appended, oldest first; the new lines'
    // text forms the rest of the inserted text.
    for (Serial s = next; s <= m_newestSerial; ++s) {
        Line line = LineFromStore(buffer, static_cast<int>(m_newestSerial - s));
        change.inserted += line.text;
        Push(std::move(line));
    }

    // The caret moves back by the removed characters so that it stays on the same character, and
    // it is clamped to 0 if that character went away.
    SetCaret(m_caret - removedCharacters);
    return change;
}

std::size_t ScrollbackText::IndexAt(int offset) const {
    const std::int64_t at = m_base + offset;
    // Finds the last line starting at or before the offset. With starts 100, 105 and 112, base 100
    // and offset 6, the absolute offset is 106, upper_bound points at 112, and the result is index
    // 1.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), at);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_starts.begin()) - 1));
}

char32_t ScrollbackText::At(int offset) const {
    if (offset < 0 || offset >= Length())
        return 0;
    const std::size_t i = IndexAt(offset);
    const Line& line = m_lines[i];
    const int n = static_cast<int>(m_base + offset - m_starts[i]);
    // In an ASCII line a character is one byte, so the offset indexes the text directly.
    if (line.Ascii())
        return static_cast<unsigned char>(line.text[static_cast<std::size_t>(n)]);
    return CodeAt(line.text, ByteOf(line.text, n));
}

std::string ScrollbackText::Text(int start, int end) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    std::string out;
    if (start == end)
        return out;
    // Each line contributes the part of [start, end) that falls inside it; the loop stops at the
    // first line starting at or after `end`.
    for (std::size_t i = IndexAt(start); i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        const std::int64_t lineStart = m_starts[i] - m_base;
        if (lineStart >= end)
            break;
        const int from = static_cast<int>(std::max<std::int64_t>(0, start - lineStart));
        const int to = static_cast<int>(std::min<std::int64_t>(line.length, end - lineStart));
        if (line.Ascii()) {
            out.append(line.text, static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        } else {
            const std::size_t a = ByteOf(line.text, from);
            // The second ByteOf counts from `a`, so `b` is the byte just after the last wanted
            // character.
            const std::size_t b = a + ByteOf(std::string_view(line.text).substr(a), to - from);
            out.append(line.text, a, b - a);
        }
    }
    return out;
}

std::string ScrollbackText::LineText(Serial serial) const {
    if (!HasLine(serial))
        return {};
    std::string text = m_lines[serial - m_firstSerial].text;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TextRange ScrollbackText::LineRange(Serial serial) const {
    if (!HasLine(serial))
        return {Length(), Length()};
    const std::size_t i = serial - m_firstSerial;
    const int start = static_cast<int>(m_starts[i] - m_base);
    return {start, start + m_lines[i].length};
}

ScrollbackText::Serial ScrollbackText::SerialAt(int offset) const {
    if (m_lines.empty() || offset < 0)
        return m_firstSerial;
    // Past the end this gives the last line while it is unended, and otherwise the serial after
    // it, which is not held yet.
    if (offset >= Length())
        return m_firstSerial + m_lines.size() - (m_lines.back().Ended() ? 0 : 1);
    return m_firstSerial + IndexAt(offset);
}

TextRange ScrollbackText::LineAt(int offset) const {
    return LineRange(SerialAt(std::max(offset, 0)));
}

TextRange ScrollbackText::CharacterAt(int offset) const {
    offset = std::max(offset, 0);
    if (offset >= Length())
        return {Length(), Length()};
    return {offset, offset + 1};
}

bool ScrollbackText::IsWordCharacter(int offset) const {
    const char32_t c = At(offset);
    if (IsWordCode(c))
        return true;
    // "don't" is one word; a quote beside a space is not part of one.
    return c == '\'' && offset > 0 && IsWordCode(At(offset - 1)) && IsWordCode(At(offset + 1));
}

bool ScrollbackText::IsWordStart(int offset) const {
    return IsWordCharacter(offset) && (offset == 0 || !IsWordCharacter(offset - 1));
}

TextRange ScrollbackText::WordAt(int offset) const {
    offset = std::max(offset, 0);
    if (offset >= Length())
        return {Length(), Length()};
    // A word runs from its start up to the next word start, so trailing signs and spaces belong to
    // it: in "ab, cd", any offset from 0 to 3 gives [0, 4), "ab, ".
    int start = offset;
    while (start > 0 && !IsWordStart(start))
        --start;
    int end = offset + 1;
    while (end < Length() && !IsWordStart(end))
        ++end;
    return {start, end};
}

int ScrollbackText::ColumnOf(const Line& line, int character) const {
    if (line.Ascii() || m_charset == CharacterSet::SevenBit)
        return character;
    int column = 0;
    const std::string_view text = line.text;
    for (std::size_t pos = 0; character > 0 && pos < text.size(); --character)
        pos = StepColumns(text, pos, column);
    return column;
}

int ScrollbackText::CharacterOf(const Line& line, int column) const {
    // The '\n' is excluded, so a column past the text maps to the line's end and never beyond it.
    const int textLength = line.length - (line.Ended() ? 1 : 0);
    column = std::max(column, 0);
    if (line.Ascii() || m_charset == CharacterSet::SevenBit)
        return std::min(column, textLength);
    // The first character that starts at or after the column: the one a
    // selection from that column begins with.
    int at = 0;
    int columnHere = 0;
    const std::string_view text = line.text;
    // This stops at the first character whose start column is not less than `column`. With a
    // width-2 character at columns 0–1 followed by 'a', column 1 gives character 1, the 'a'.
    for (std::size_t pos = 0; at < textLength && columnHere < column; ++at)
        pos = StepColumns(text, pos, columnHere);
    return at;
}

int ScrollbackText::OffsetOf(TextPoint point) const {
    // Grid lines count back from the newest, so the serial is m_newestSerial minus the line. A
    // negative line, or a serial past the held lines, maps to Length().
    const std::int64_t serial =
        static_cast<std::int64_t>(m_newestSerial) - static_cast<std::int64_t>(point.line);
    if (m_lines.empty() || serial < static_cast<std::int64_t>(m_firstSerial))
        return 0;
    if (!HasLine(static_cast<Serial>(serial)))
        return Length();
    const TextRange range = LineRange(static_cast<Serial>(serial));
    const Line& line = m_lines[static_cast<Serial>(serial) - m_firstSerial];
    return range.start + CharacterOf(line, point.column);
}

TextPoint ScrollbackText::PointOf(int offset) const {
    offset = std::clamp(offset, 0, Length());
    const Serial serial = SerialAt(offset);
    const TextRange range = LineRange(serial);
    const int line = static_cast<int>(static_cast<std::int64_t>(m_newestSerial) -
                                      static_cast<std::int64_t>(serial));
    // For a serial that is not held, the range is {Length(), Length()}, so the column is 0.
    if (!HasLine(serial))
        return {offset - range.start, line};
    return {ColumnOf(m_lines[serial - m_firstSerial], offset - range.start), line};
}

TextRange ScrollbackText::SelectionRange(const TextSelection& selection) const {
    if (selection.IsEmpty())
        return {};
    const TextPoint upper = selection.Upper(), lower = selection.Lower();
    // On one line the upper end is the greater column, so it closes the
    // range; across lines the upper end is the top one, where reading starts.
    int start = 0, end = 0;
    if (upper.line == lower.line) {
        start = OffsetOf(lower);
        end = OffsetOf(upper);
    } else {
        start = OffsetOf(upper);
        end = OffsetOf(lower);
    }
    // The max keeps the range from being reversed, for example when a point's line is no longer
    // held and OffsetOf falls back to 0.
    return {start, std::max(start, end)};
}

void ScrollbackText::SetCaret(int offset) {
    // Every caret move goes through this clamp to [0, Length()].
    m_caret = std::clamp(offset, 0, Length());
}
