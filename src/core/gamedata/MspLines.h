#pragma once

#include "connection/TelnetOptionReader.h"
#include "gamedata/MediaCommand.h"

#include <string>
#include <string_view>
#include <vector>

// MSP (telnet option 90): the server says it sends sound triggers in the
// text, as lines of their own: "!!SOUND(rain.wav V=50)" or "!!MUSIC(...)".
namespace Msp {
inline constexpr unsigned char Option = 90;
// A line that starts like a trigger and grows past this is text after all.
inline constexpr std::size_t kMaxLine = 1024;
} // namespace Msp

// Agrees to MSP; the option carries no subnegotiations.
class MspReader : public TelnetOptionReader {
public:
    unsigned char Option() const override { return Msp::Option; }
    Result Read(std::string_view) override { return {}; }
};

// Takes the sound trigger lines out of the received text, block by block.
// Only the start of a line that could still become a trigger waits for the
// next block; every other byte passes at once, in order.
class MspLineFilter {
public:
    // The block without its trigger lines; each trigger read is added to
    // `commands`.
    std::string Filter(std::string_view block, std::vector<MediaCommand>& commands);
    // What waits (the link closed): it was text.
    std::string Flush();

private:
    std::string m_held;        // the start of a line that may be a trigger
    bool m_atLineStart = true; // the next byte starts a line
};
