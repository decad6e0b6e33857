/*
 * Prepares one line for the regular expressions. A fast byte check and a UTF-8 check decide
 * whether the line can be used as it is; otherwise each byte or UTF-8 sequence is re-encoded into
 * m_converted, and m_map records, for every byte written, where it began in the line.
 */
#include "model/RegexLine.h"

#include "display/CharacterCoding.h"

#include <cstring>

namespace {

bool isAscii(std::string_view s) {
    // Eight bytes at a time: most lines are plain ASCII.
    std::size_t i = 0;
    // Any byte with its top bit set makes the word fail the mask; memcpy reads the bytes without
    // alignment rules.
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

void RegexLine::Read(std::string_view line, CharacterSet charset) {
    m_map.clear();
    const bool utf8 = charset == CharacterSet::Utf8 || charset == CharacterSet::Automatic;
    if (isAscii(line) || (utf8 && !HasNonUtf8(line))) {
        // In place, Text() points into the caller's line, which must outlive its use.
        m_text = line;
        return;
    }
    m_converted.clear();
    m_map.reserve(line.size() * 2 + 1);
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        std::size_t length = 1;
        const std::size_t before = m_converted.size();
        if (byte < 0x80) {
            m_converted += static_cast<char>(byte);
        } else if (utf8 && (length = Utf8SequenceLength(line.substr(i))) != 0) {
            m_converted.append(line.substr(i, length));
        } else {
            // The failed Utf8SequenceLength call left length at 0, so it is set back to one byte.
            length = 1;
            // The five bytes Windows-1252 leaves undefined keep their own
            // code point, so that no byte of the line is lost.
            const char32_t c = Windows1252Char(byte);
            AppendUtf8(m_converted, c ? c : byte);
        }
        for (std::size_t k = before; k < m_converted.size(); ++k)
            m_map.push_back(static_cast<std::uint32_t>(i));
        i += length;
    }
    // The closing entry maps the end of Text() to the end of the line. Example in a Windows-1252
    // session: "caf" then byte 0xE9 converts to é in two bytes, giving the map 0, 1, 2, 3, 3, 4.
    m_map.push_back(static_cast<std::uint32_t>(line.size()));
    m_text = m_converted;
}
