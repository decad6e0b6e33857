#include "display/StatusLineWrap.h"

#include "display/CharacterCoding.h"

#include <algorithm>

namespace {

// Bytes and columns of the character at the front of `rest` (not empty).
std::pair<std::size_t, int> NextChar(std::string_view rest, CharacterSet charset) {
    const auto b = static_cast<unsigned char>(rest.front());
    if (b < 0x80)
        return {1, (b >= 0x20 && b <= 0x7E) || b == 0x1B ? 1 : 0};
    if (charset == CharacterSet::SevenBit)
        return {1, 0};
    const DisplayChar c = ReadDisplayChar(rest, charset);
    return {c.length, c.Shown() ? c.width : 0};
}

int Columns(std::string_view text, CharacterSet charset) {
    int columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto [length, width] = NextChar(text.substr(at), charset);
        columns += width;
        at += length;
    }
    return columns;
}

void WrapRow(std::string_view row, int width, CharacterSet charset, std::string& out) {
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        out += '\n';
        return;
    }
    // Spaces the row starts with are part of what it says; only the spaces
    // at a break go.
    out += row.substr(0, first);
    int column = static_cast<int>(first);
    bool rowHasWord = false;
    auto newRow = [&] {
        out += '\n';
        column = 0;
        rowHasWord = false;
    };
    std::size_t at = first;
    while (at < row.size()) {
        const std::size_t wordStart = row.find_first_not_of(' ', at);
        if (wordStart == std::string_view::npos)
            break; // trailing spaces
        std::size_t wordEnd = row.find(' ', wordStart);
        if (wordEnd == std::string_view::npos)
            wordEnd = row.size();
        const std::string_view word = row.substr(wordStart, wordEnd - wordStart);
        const int wordColumns = Columns(word, charset);
        if (rowHasWord) {
            const int spaces = static_cast<int>(wordStart - at);
            if (column + spaces + wordColumns <= width) {
                out.append(static_cast<std::size_t>(spaces), ' ');
                column += spaces;
            } else {
                newRow();
            }
        }
        if (column + wordColumns <= width) {
            out += word;
            column += wordColumns;
        } else {
            // A word wider than a whole row has to be cut; a combining mark
            // (no column) stays with its letter.
            for (std::size_t i = 0; i < word.size();) {
                const auto [length, w] = NextChar(word.substr(i), charset);
                if (column + w > width && column > 0)
                    newRow();
                out += word.substr(i, length);
                column += w;
                i += length;
            }
        }
        rowHasWord = true;
        at = wordEnd;
    }
    out += '\n';
}

} // namespace

std::string StatusLineText(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    // The words stay as they are written, full stop or none: the lines the
    // window has always shown read the same, only their wrapping changes.
    std::string line(text);
    line += '\n';
    return line;
}

std::string WrapStatusLine(std::string_view text, int width, CharacterSet charset) {
    width = std::max(width, 1);
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 1);
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        WrapRow(text.substr(0, end), width, charset, out);
        if (end == std::string_view::npos)
            break;
        // CR LF and LF CR are one line end, as in the store.
        std::size_t next = end + 1;
        if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[end])
            ++next;
        text.remove_prefix(next);
    }
    return out;
}
