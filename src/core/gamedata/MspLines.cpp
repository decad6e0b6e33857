/*
 * Strips MSP sound trigger lines from received text that arrives in blocks of any size. Filter
 * copies ordinary lines straight through and holds back only an unfinished line that might still
 * become a trigger. It carries that held text, and whether the next byte starts a line, into the
 * next call. Flush releases the held text when the stream ends.
 */
#include "gamedata/MspLines.h"

namespace {

// The text could still grow into the start of a trigger line.
bool CouldBeTrigger(std::string_view text) {
    // Compares only the shorter length, so "!!SO" and "!!SOUND(rain" both match, "Hello" does not,
    // and an empty text matches.
    for (std::string_view start : {std::string_view("!!SOUND("), std::string_view("!!MUSIC(")}) {
        const std::size_t n = std::min(text.size(), start.size());
        if (text.substr(0, n) == start.substr(0, n))
            return true;
    }
    return false;
}

} // namespace

std::string MspLineFilter::Filter(std::string_view block, std::vector<MediaCommand>& commands) {
    std::string out;
    std::string text = std::move(m_held);
    m_held.clear();
    text.append(block);
    std::size_t pos = 0;
    bool lineStart = m_atLineStart;
    while (pos < text.size()) {
        if (!lineStart) {
            const std::size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) {
                out.append(text, pos, std::string::npos);
                pos = text.size();
                break;
            }
            out.append(text, pos, nl + 1 - pos);
            pos = nl + 1;
            lineStart = true;
            continue;
        }
        const std::size_t nl = text.find('\n', pos);
        const std::string_view line =
            std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos
                                                                       : nl + 1 - pos);
        // A line that cannot be a trigger goes back to the copying branch above, which passes it
        // through with its newline.
        if (!CouldBeTrigger(line)) {
            lineStart = false;
            continue;
        }
        if (nl == std::string::npos) {
            // A trigger-like fragment that reaches kMaxLine without a newline is passed through as
            // text, so the held text stays bounded.
            if (line.size() < Msp::kMaxLine) {
                // Wait for the rest of the line.
                m_held = std::string(line);
                pos = text.size();
                break;
            }
            lineStart = false;
            continue;
        }
        // A recognised trigger line is dropped together with its newline; a line that ParseMspLine
        // rejects is passed through as text.
        if (auto command = ParseMspLine(line)) {
            commands.push_back(std::move(*command));
            pos = nl + 1;
            continue;
        }
        lineStart = false;
    }
    // Held text starts a line, and is read from there next time.
    m_atLineStart = lineStart || !m_held.empty();
    return out;
}

std::string MspLineFilter::Flush() {
    std::string out = std::move(m_held);
    m_held.clear();
    m_atLineStart = true;
    return out;
}
