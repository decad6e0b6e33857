#include "display/Selection.h"

#include "display/Escape.h"
#include "display/OutputBuffer.h"

#include <algorithm>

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
    if (line < upper.line && line > lower.line)
        return true;
    if (line == upper.line && line == lower.line)
        return column >= lower.column && column < upper.column;
    if (line == upper.line)
        return column >= upper.column;
    if (line == lower.line)
        return column < lower.column;
    return false;
}

std::string SelectionText(const OutputBuffer& buffer, TextSelection selection) {
    selection.start.column = std::max(selection.start.column, 0);
    selection.end.column = std::max(selection.end.column, 0);
    const TextPoint top = selection.Upper(), bottom = selection.Lower();
    const int count = buffer.LineCount();

    std::string out;
    for (int i = top.line; i >= std::max(bottom.line, 0); --i) {
        if (i >= count)
            continue;
        const std::string_view line = buffer.Line(i);
        const auto columns = [&](int c) { return static_cast<std::size_t>(c); };
        if (i == top.line && i == bottom.line) {
            // StripEscapes stops at the line's end, so an end column past the
            // text is harmless.
            const int length =
                std::min(top.column, static_cast<int>(line.size())) - bottom.column;
            if (length > 0)
                out += StripEscapes(line, columns(bottom.column), columns(length));
        } else if (i == top.line) {
            out += StripEscapes(line, columns(top.column));
            out += "\r\n";
        } else if (i == bottom.line) {
            out += StripEscapes(line, 0,
                                columns(std::min(bottom.column, static_cast<int>(line.size()))));
        } else {
            out += StripEscapes(line);
            out += "\r\n";
        }
    }
    return out;
}
