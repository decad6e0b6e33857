/*
 * Splits one frame's inserted text into line parts, each on the serial it falls on, and groups the
 * parts to be read into pieces. MarkEcho calls for the frame must come before Frame, which clears
 * them.
 */
#include "display/LineAnnouncer.h"

void LineAnnouncer::MarkEcho(ScrollbackText::Touched lines) {
    if (lines.first <= lines.last)
        m_echo.emplace_back(lines.first, lines.last);
}

bool LineAnnouncer::IsEcho(ScrollbackText::Serial serial) const {
    for (const auto& [first, last] : m_echo)
        if (serial >= first && serial <= last)
            return true;
    return false;
}

std::vector<LineAnnouncer::Piece> LineAnnouncer::Frame(const ScrollbackText& text,
                                                       const ScrollbackText::Change& change,
                                                       bool screenReader, std::int64_t nowMs) {
    std::vector<Piece> pieces;
    bool joining = false; // the last piece may take the next part
    ScrollbackText::Serial serial = change.firstSerial;
    int offset = change.tailFrom;
    const std::string& in = change.inserted;
    for (std::size_t from = 0; from < in.size(); ++serial) {
        const std::size_t lineEnd = in.find('\n', from);
        const std::size_t to = lineEnd == std::string::npos ? in.size() : lineEnd + 1;
        const bool complete = lineEnd != std::string::npos;

        // Echo is read only with the screen reader setting. Each complete line still updates the
        // previous-line record even when it is not read, so a repeat that follows an echoed line
        // is still caught.
        bool read = screenReader || !IsEcho(serial);
        if (complete) {
            // Repeats are judged on whole lines, whatever part of the line
            // this frame brought.
            const std::string whole = text.LineText(serial);
            if (screenReader && m_hasPrevious && whole == m_previous &&
                nowMs - m_previousMs < kRepeatMs)
                read = false;
            m_hasPrevious = true;
            m_previous = whole;
            m_previousMs = nowMs;
        }

        if (read) {
            if (joining)
                pieces.back().text.append(in, from, to - from);
            else
                pieces.push_back({offset, in.substr(from, to - from)});
        }
        // Adjacent read parts share one piece, and a skipped part starts a new one: with "a\nb\nc"
        // and b echoed, the pieces are "a\n" at tailFrom and "c" at tailFrom + 4.
        joining = read;
        offset += ScrollbackText::CharacterCount(std::string_view(in).substr(from, to - from));
        from = to;
    }
    m_echo.clear();
    return pieces;
}
