/*
 * Decides whether a world window's lines are spoken and splits the announcer's pieces into
 * utterances. WhoIsHeard needs the screen reader setting, and either keyboard focus in the client
 * or speech allowed while another program has it. The active window is spoken plainly, and
 * background windows only with the world's name. SpokenLines cuts each piece at line ends and
 * trims each line.
 */
#include "display/SpeechText.h"

Heard WhoIsHeard(const SpeechScope& scope) {
    if (!scope.screenReader)
        return Heard::Not;
    if (!scope.appActive && !scope.speakInactive)
        return Heard::Not;
    if (scope.viewActive)
        return Heard::Plain;
    return scope.speakBackground ? Heard::Named : Heard::Not;
}

std::string_view TrimBlanks(std::string_view text) {
    // '\n' is not counted as a blank, since SpokenLines has already split on it.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> SpokenLines(const std::vector<LineAnnouncer::Piece>& pieces,
                                     std::string_view name) {
    std::vector<std::string> lines;
    for (const LineAnnouncer::Piece& piece : pieces) {
        const std::string_view text = piece.text;
        for (std::size_t from = 0; from < text.size();) {
            // A piece's text after its last '\n' runs to the end as a line of its own. Example:
            // "a\n\n b " gives "a" and "b", or "W: b" with name "W".
            std::size_t end = text.find('\n', from);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view line = TrimBlanks(text.substr(from, end - from));
            if (!line.empty()) {
                std::string spoken;
                if (!name.empty()) {
                    spoken.append(name);
                    spoken += ": ";
                }
                spoken.append(line);
                lines.push_back(std::move(spoken));
            }
            from = end + 1;
        }
    }
    return lines;
}
