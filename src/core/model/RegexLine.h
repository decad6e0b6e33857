#pragma once

#include "base/AppSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of trigger text as the regular expressions read it: valid UTF-8.
// A line that already is (or is plain ASCII) is read in place; any other is
// converted (bytes read as Windows-1252 outside UTF-8, and bytes that are not
// UTF-8 in a UTF-8 or Automatic session likewise), and offsets into the
// converted text are mapped back to the line's own bytes.
class RegexLine {
public:
    void Read(std::string_view line, CharacterSet charset);

    std::string_view Text() const { return m_text; }
    // The offset in the original line of an offset in Text().
    std::size_t Original(std::size_t offset) const {
        return m_map.empty() ? offset : m_map[offset];
    }
    // Text().size() + 1 original offsets, or empty when read in place.
    const std::vector<std::uint32_t>& Map() const { return m_map; }

private:
    std::string_view m_text;
    std::string m_converted;
    std::vector<std::uint32_t> m_map; // empty: read in place
};
