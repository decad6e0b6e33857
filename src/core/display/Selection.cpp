/*
 * Works out which grid places a mouse selection covers and turns a selection into clipboard text.
 * Upper and Lower order the two ends, Contains tests one painted cell against them, and
 * SelectionText walks store lines from the upper end's index down to the lower's. In 7-bit it
 * removes bytes from 0x80 up and cuts each line with StripEscapes; in the other sets it goes
 * through UnicodeSelectionText, which cuts by display columns with ColumnText. LineColumns
 * measures a line in display columns, skipping escape sequences the same way.
 */
#include "display/Selection.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/OutputBuffer.h"

#include <algorithm>

// Line indices count up from the newest line, so the greater index sits higher in the window;
// columns decide only on the same line. Example: start (5, 2) and end (3, 4) give end as the upper
// end.
TextPoint TextSelection::Upper() const {
    if (start.line != end.line)
        return start.line > end.line ? start : end;
    return start.column > end.column ? start : end;
}

TextPoint TextSelection::Lower() const { return Upper() == start ? end : start; }

bool TextSelection::Contains(int column, int line) const {
    if (IsEmpty())
        return false;
    const TextPoint upper = Upper(), lower = Lower();
    // Lines strictly between the two ends are selected across their whole width.
    if (line < upper.line && line > lower.line)
        return true;
    // On a one-line selection the range is half-open: from column 2 to column 6 selects columns 2
    // to 5.
    if (line == upper.line && line == lower.line)
        return column >= lower.column && column < upper.column;
    // The upper line is selected from its end's column to the line's end, the lower line from
    // column 0 up to its end's column.
    if (line == upper.line)
        return column >= upper.column;
    if (line == lower.line)
        return column < lower.column;
    return false;
}

std::string ColumnText(std::string_view line, int from, int to, CharacterSet charset) {
    const EscapeGrammar grammar = GrammarFor(charset);
    std::string out;
    int column = 0;
    for (std::size_t pos = 0; pos < line.size() && column < to;) {
        // A length other than 1 is taken as an escape sequence and skipped whole, taking no
        // column.
        const std::size_t n = EscapeLength(line.substr(pos), grammar);
        if (n != 1) {
            pos += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(line[pos]);
        if (b < 0x80) {
            if (column >= from)
                out += line[pos];
            ++pos;
            ++column;
            continue;
        }
        // A character is copied only when the column it starts in is at or past `from`; one that
        // is not shown still moves the column by its width. Example: a wide character starting at
        // column 4 with from 5 is left out, and the next one starts at column 6.
        const DisplayChar c = ReadDisplayChar(line.substr(pos), charset);
        if (c.Shown() && column >= from)
            AppendUtf8(out, c.code);
        pos += c.length;
        column += c.width;
    }
    return out;
}

int LineColumns(std::string_view line, CharacterSet charset) {
    const EscapeGrammar grammar = GrammarFor(charset);
    int columns = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t n = EscapeLength(line.substr(pos), grammar);
        if (n != 1) {
            pos += n;
        } else if (static_cast<unsigned char>(line[pos]) < 0x80) {
            ++pos;
            ++columns;
        } else if (charset == CharacterSet::SevenBit) {
            ++pos; // not shown in 7-bit
        } else {
            const DisplayChar c = ReadDisplayChar(line.substr(pos), charset);
            pos += c.length;
            columns += c.width;
        }
    }
    return columns;
}

namespace {

// A stored line as 7-bit shows it: a line stored while another character set
// was chosen may hold bytes from 0x80 up, which 7-bit neither shows nor
// counts.
std::string_view SevenBitLine(std::string_view line, std::string& scratch) {
    // A line without high bytes is returned as it stands; otherwise the filtered copy lives in the
    // caller's scratch, so the view holds only until the next call with that scratch.
    if (std::none_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return line;
    scratch.clear();
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x80)
            scratch += c;
    return scratch;
}

std::string UnicodeSelectionText(const OutputBuffer& buffer, TextPoint top, TextPoint bottom,
                                 CharacterSet charset) {
    // A bound no column reaches, so ColumnText copies to the line's end.
    constexpr int kAll = 1 << 30;
    std::string out;
    for (int i = top.line; i >= std::max(bottom.line, 0); --i) {
        if (i >= buffer.LineCount())
            continue;
        const std::string_view line = buffer.Line(i);
        if (i == top.line && i == bottom.line) {
            out += ColumnText(line, bottom.column, top.column, charset);
        } else if (i == top.line) {
            out += ColumnText(line, top.column, kAll, charset);
            // Only lines above the bottom one get "\r\n", so the text ends without one.
            out += "\r\n";
        } else if (i == bottom.line) {
            out += ColumnText(line, 0, bottom.column, charset);
        } else {
            out += ColumnText(line, 0, kAll, charset);
            out += "\r\n";
        }
    }
    return out;
}

} // namespace

std::string SelectionText(const OutputBuffer& buffer, TextSelection selection,
                          CharacterSet charset) {
    // Columns are clamped before the ends are ordered, so a negative column compares as 0.
    selection.start.column = std::max(selection.start.column, 0);
    selection.end.column = std::max(selection.end.column, 0);
    const TextPoint top = selection.Upper(), bottom = selection.Lower();
    const int count = buffer.LineCount();
    if (charset != CharacterSet::SevenBit)
        return UnicodeSelectionText(buffer, top, bottom, charset);

    std::string out;
    std::string scratch;
    for (int i = top.line; i >= std::max(bottom.line, 0); --i) {
        if (i >= count)
            continue;
        const std::string_view line = SevenBitLine(buffer.Line(i), scratch);
        // Converts the clamped int columns into the unsigned positions StripEscapes takes.
        const auto columns = [&](int c) { return static_cast<std::size_t>(c); };
        if (i == top.line && i == bottom.line) {
            // StripEscapes stops at the line's end, so an end column past the
            // text is harmless.
            const int length =
                std::min(top.column, static_cast<int>(line.size())) - bottom.column;
            // The end is cut at the filtered line's size. Example: "abc" with bottom column 1 and
            // top column 10 gives length 2, "bc"; a bottom column at or past the size gives no
            // text.
            if (length > 0)
                out += StripEscapes(line, columns(bottom.column), columns(length));
        } else if (i == top.line) {
            out += StripEscapes(line, columns(top.column));
            out += "\r\n";
        } else if (i == bottom.line) {
            // The bottom line runs from position 0 up to its column, cut at the line's size.
            out += StripEscapes(line, 0,
                                columns(std::min(bottom.column, static_cast<int>(line.size()))));
        } else {
            out += StripEscapes(line);
            out += "\r\n";
        }
    }
    return out;
}
