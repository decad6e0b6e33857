/*
 * Finds the line end a server's text uses and rewrites other text to it; the two functions keep no
 * state.
 */
#include "connection/LogLineEnds.h"

std::string_view ServerLineEnd(std::string_view text) {
    for (std::size_t at = text.rfind('\n'); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1)) {
        if (at > 0 && text[at - 1] == '\r')
            return "\r\n";
        // A final LF with nothing after it is passed over for an earlier one: "a\r\nb\n" gives CR
        // LF.
        if (at + 1 < text.size())
            return text[at + 1] == '\r' ? std::string_view("\n\r") : std::string_view("\n");
    }
    return {};
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        // Two different line end bytes in a row count once; CR CR gives two line ends.
        if (at + 1 < text.size() && (text[at + 1] == '\r' || text[at + 1] == '\n') &&
            text[at + 1] != c)
            ++at;
        out += lineEnd;
    }
    return out;
}
