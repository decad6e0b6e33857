#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMudDoc;
class CWorld;

// The text after the program name: a world name, a host followed by a port
// ("mud.example.org 4000", also "mud.example.org4000"), or a telnet address
// ("telnet://mud.example.org:4000", "telnets://mud.example.org:4001").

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

// A telnet address: "telnet://host:port" or, for TLS, "telnets://host:port"
// (the scheme in any case; the port 23 or 992 when left out; an IPv6
// address in brackets; anything from a "/" after the address on, and a
// "user@" before the host, is not used).
struct TelnetUrl {
    std::string host;
    std::uint16_t port = 0;
    bool secure = false;
};
// True when the text starts with one of the two schemes; the address is then
// read with ParseTelnetUrl.
bool IsTelnetUrl(std::string_view text);
// Null when the address after the scheme names no host or no port from 1 to
// 65535.
std::optional<TelnetUrl> ParseTelnetUrl(std::string_view text);

// What the command line asks for, looked up in (and, for an unknown host and
// port, added to) the world list.
struct CommandLineOutcome {
    CWorld* world = nullptr; // the world to connect, or null
    bool added = false;      // the world was created from a host and port
    // Connect with TLS this time, whatever the world's own setting (a world
    // set to TLS is connected with TLS in any case). A world added for a
    // secure address keeps TLS as its setting.
    bool secure = false;
    std::string message;     // shown to the user when not empty
};
// An empty line (after trimming) asks for nothing. `secure` is the --tls
// option.
CommandLineOutcome ResolveCommandLine(CMudDoc& doc, std::string_view raw, bool secure = false);

// The program's own options, which come before (or among) the words of the
// command line above. Only words that begin with "--" are options; "--" ends
// them, and every later word belongs to the command line even if it looks
// like an option. Words with a single dash are left alone: the toolkit reads
// its own options ("-platform offscreen") from them.
struct ProgramEnvironment {
    std::string currentDirectory; // relative folders are taken from here
    std::string dataFolder;       // the user's data folder (XDG), without "/tarn32"
};
// Reads the working directory and the XDG data folder of this process.
ProgramEnvironment CurrentProgramEnvironment();

struct ProgramOptions {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // The folder that takes the start-up directory's place for the world
    // list and the default sounds folder; absolute, no trailing slash.
    std::optional<std::string> worldListDir;
    // --tls: connect the world of the command line with TLS.
    bool tls = false;
    std::vector<std::string> words; // the command line, word by word
    std::string error;              // what was wrong, for Action::Error
};
ProgramOptions ParseProgramArguments(const std::vector<std::string>& args,
                                     const ProgramEnvironment& env);

// "<data folder>/tarn32", what --xdg chooses.
std::string XdgWorldListDir(const std::string& dataFolder);

// The texts of --help, --version and of a wrong option (each ends with a
// line feed).
std::string ProgramUsage();
std::string ProgramVersionText();
std::string ProgramOptionError(const std::string& error);
// The version number alone ("0.1.0").
const char* ProgramVersion();

// Creates the folder and its parents when missing; the reason when that
// failed or the name is taken by something that is not a folder.
std::optional<std::string> EnsureFolder(const std::string& path);
