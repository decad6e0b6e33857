#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CMudDoc;
class CWorld;

// The text after the program name: a world name, or a host followed by a
// port ("mud.example.org 4000", also "mud.example.org4000").

// The copy the look-ups work on: from the first non-blank character, without
// white space at its end, at most kMaxCommandLine characters (a longer line
// is cut there).
constexpr std::size_t kMaxCommandLine = 259;
std::string TrimCommandLine(std::string_view raw);

// Splits a trailing run of decimal digits off as the port. Without trailing
// digits the port is 0 and the host is the whole text. `portValid` is false
// when the digits name a number past 65535: such a line names no port that
// could be connected, so it is refused rather than cut to 16 bits.
struct HostAndPort {
    std::string host;
    std::uint16_t port = 0;
    bool portValid = true;
};
HostAndPort SplitHostAndPort(const std::string& text);

// "Could not find world '%s'\nUsage: %s worldname\n   or: %s hostname port"
// filled with the line as typed and the program name "TARN32".
std::string CommandLineUsage(std::string_view typed);

// What the command line asks for, looked up in (and, for an unknown host and
// port, added to) the world list.
struct CommandLineOutcome {
    CWorld* world = nullptr; // the world to connect, or null
    bool added = false;      // the world was created from a host and port
    std::string message;     // shown to the user when not empty
};
// An empty line (after trimming) asks for nothing.
CommandLineOutcome ResolveCommandLine(CMudDoc& doc, std::string_view raw);
