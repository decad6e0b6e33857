#pragma once

#include "base/AppSettings.h"

#include <string>

class OutputBuffer;

// A place in the scroll-back as the mouse names it: a column, and a line
// index counted from the newest line (0).
struct TextPoint {
    int column = 0;
    int line = 0;
    bool operator==(const TextPoint&) const = default;
};

// A selection between two points in the order the mouse made them. Nothing
// is selected while both ends are equal.
struct TextSelection {
    TextPoint start, end;

    bool IsEmpty() const { return start == end; }
    // The end nearer the top of the window: the greater line index, and for
    // equal lines the greater column.
    TextPoint Upper() const;
    TextPoint Lower() const;
    // Whether the character at (column, line) paints as selected.
    bool Contains(int column, int line) const;
};

// The clipboard text of a selection: the lines from the upper end down to the
// lower, escape sequences stripped, "\r\n" between lines and none after the
// last. Negative columns count as 0; lines past the store are left out.
// In 7-bit the text is the stored bytes below 0x80; in the other sets it is the shown
// text in UTF-8, and columns count display columns: a character belongs to
// the selection when the column it starts in does.
std::string SelectionText(const OutputBuffer& buffer, TextSelection selection,
                          CharacterSet charset = CharacterSet::SevenBit);

// The characters of a stored line that start in columns [from, to), as the
// display shows them, in UTF-8.
std::string ColumnText(std::string_view line, int from, int to, CharacterSet charset);

// Display columns of a stored line: escape sequences take none, and outside
// 7-bit each character its display width.
int LineColumns(std::string_view line, CharacterSet charset);
