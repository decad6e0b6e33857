/*
 * Turns the program's arguments into options, and a typed line into the world to connect to.
 * ParseProgramArguments separates the options from the plain words. ResolveCommandLine tries the
 * trimmed line as a world name first, then as a telnet or telnets address or a host with a
 * trailing port. When no world has that host and port, it adds a new world to the document. The
 * folder helpers settle where the world list lives, and EnsureFolder creates that folder.
 */
#include "shell/CommandLine.h"

#include "editors/FieldText.h"
#include "persistence/MudDoc.h"
#include "shell/ProfileLocation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

#ifndef TARN_VERSION
// Used when the build defines no version; ProgramVersionText and ProgramVersion both show it.
#define TARN_VERSION "unknown"
#endif

namespace {

// The cast keeps bytes above 127, as in UTF-8 text, from reaching isspace as negative values,
// which it is not defined for.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// Only ASCII digits count, whatever the locale, since SplitHostAndPort and ParseTelnetUrl subtract
// '0' from them.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The command line comes as UTF-8 while an older world list holds its names
// in Windows-1252: a name that shows the same is the same world.
CWorld* FindWorldAsShown(const CMudDoc& doc, std::string_view typed) {
    // The typed name is converted once; the first world whose shown name matches is returned.
    const std::string shown = ShownText(typed);
    for (const auto& world : doc.m_worlds)
        if (world && NamesEqual(ShownText(world->m_name), shown))
            return world.get();
    return nullptr;
}

// The host as a world's name, or "host (2)", "host (3)" ... when a world
// already shows that name: a world is never looked up by a name two of
// them share.
std::string FreeWorldName(const CMudDoc& doc, const std::string& host) {
    std::string name = host;
    // The suffix replaces the previous one rather than adding to it: "mud.example.org" taken gives
    // "mud.example.org (2)", and if that is taken too, "mud.example.org (3)".
    for (int n = 2; doc.FindWorld(name, 0) || FindWorldAsShown(doc, name); ++n)
        name = host + " (" + std::to_string(n) + ")";
    return name;
}

} // namespace

std::string TrimCommandLine(std::string_view raw) {
    std::size_t begin = 0;
    while (begin < raw.size() && IsBlank(raw[begin]))
        ++begin;
    // The cap of kMaxCommandLine characters is applied after leading blanks are skipped, and
    // trailing blanks are stripped from what remains after the cut.
    std::string copy(raw.substr(begin, kMaxCommandLine));
    while (!copy.empty() && IsBlank(copy.back()))
        copy.pop_back();
    return copy;
}

HostAndPort SplitHostAndPort(const std::string& text) {
    HostAndPort out;
    // Scans back over the trailing digits; no separator is needed, so "mud4000" splits as host
    // "mud" and port 4000.
    std::size_t digits = text.size();
    while (digits > 0 && IsDigit(text[digits - 1]))
        --digits;
    if (digits == text.size()) {
        out.host = text;
        return out;
    }
    unsigned long value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        // Stopping as soon as the value passes 65535 keeps it from overflowing on a long run of
        // digits; the port is then 0 and not valid.
        if (value > 65535) {
            out.portValid = false;
            break;
        }
    }
    out.port = out.portValid ? static_cast<std::uint16_t>(value) : 0;
    out.host = text.substr(0, digits);
    // Blanks between host and port are dropped: "mud.example.org 4000" gives host
    // "mud.example.org".
    while (!out.host.empty() && IsBlank(out.host.back()))
        out.host.pop_back();
    return out;
}

std::string CommandLineUsage(std::string_view typed) {
    return "Could not find world '" + std::string(typed) +
           "'\nUsage: TARN32 worldname\n   or: TARN32 hostname port";
}

namespace {

// Only the text is lowered, so the prefix must already be lower case, as both schemes are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

constexpr std::string_view kTelnetScheme = "telnet://";
constexpr std::string_view kTelnetsScheme = "telnets://";

} // namespace

bool IsTelnetUrl(std::string_view text) {
    return StartsWithNoCase(text, kTelnetScheme) || StartsWithNoCase(text, kTelnetsScheme);
}

std::optional<TelnetUrl> ParseTelnetUrl(std::string_view text) {
    TelnetUrl url;
    if (StartsWithNoCase(text, kTelnetsScheme)) {
        url.secure = true;
        text.remove_prefix(kTelnetsScheme.size());
    } else if (StartsWithNoCase(text, kTelnetScheme)) {
        text.remove_prefix(kTelnetScheme.size());
    } else {
        return std::nullopt;
    }
    text = text.substr(0, text.find('/'));
    if (const auto at = text.rfind('@'); at != std::string_view::npos)
        text.remove_prefix(at + 1);
    std::string_view host, port;
    // A bracketed host may contain colons, as an IPv6 literal does; only a ':' directly after the
    // ']' may introduce a port.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        const auto colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string_view::npos)
            port = text.substr(colon + 1);
    }
    if (host.empty())
        return std::nullopt;
    for (char c : host)
        if (IsBlank(c))
            return std::nullopt;
    url.host = std::string(host);
    if (port.empty()) {
        // Without a port, or with nothing after the colon, the standard ports are used: 23 for
        // telnet and 992 for telnets.
        url.port = url.secure ? 992 : 23;
        return url;
    }
    unsigned long value = 0;
    for (char c : port) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    // Port 0 is refused along with non-digits and values above 65535, so a parsed address always
    // has a port from 1 to 65535.
    if (value == 0)
        return std::nullopt;
    url.port = static_cast<std::uint16_t>(value);
    return url;
}

CommandLineOutcome ResolveCommandLine(CMudDoc& doc, std::string_view raw, bool secure) {
    CommandLineOutcome out;
    out.secure = secure;
    const std::string line = TrimCommandLine(raw);
    if (line.empty())
        return out;
    // The whole line is tried as a name before any splitting, so a world named "Dune 2" is found
    // even though the line ends in digits.
    if ((out.world = doc.FindWorld(line, 0)) || (out.world = FindWorldAsShown(doc, line)))
        return out;

    HostAndPort split;
    if (IsTelnetUrl(line)) {
        const auto url = ParseTelnetUrl(line);
        if (!url) {
            out.message = "'" + std::string(TrimCommandLine(raw)) +
                          "' is not a telnet address: it needs a host and a port from 1 to "
                          "65535, as in telnet://mud.example.org:4000 or "
                          "telnets://mud.example.org:4001.";
            return out;
        }
        // A telnets address turns TLS on, but never off when --tls already asked for it.
        out.secure = out.secure || url->secure;
        split.host = url->host;
        split.port = url->port;
    } else {
        split = SplitHostAndPort(line);
    }
    if (split.portValid) {
        // An existing world with this host and port is returned unchanged; its own TLS setting is
        // not altered here.
        if ((out.world = doc.FindWorld(split.host, split.port)))
            return out;
    }
    // A port that was too large, or is 0, gives the usage message instead of a new world.
    if (!split.portValid || split.port == 0) {
        out.message = CommandLineUsage(raw);
        return out;
    }
    // The new world takes the host as its name, made unique by FreeWorldName, and keeps TLS on
    // when the connection was asked to be secure; added tells the caller it is new.
    auto world = std::make_shared<CWorld>();
    world->m_name = FreeWorldName(doc, split.host);
    world->m_host = split.host;
    world->m_port = split.port;
    world->m_settings.tls = out.secure;
    doc.AddWorld(world);
    out.world = world.get();
    out.added = true;
    return out;
}

ProgramEnvironment CurrentProgramEnvironment() {
    ProgramEnvironment env;
    // getcwd with a null buffer allocates the path, which must be released with free; if it fails,
    // currentDirectory stays empty.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        env.currentDirectory = cwd;
        std::free(cwd);
    }
    env.dataFolder = DataFolder();
    return env;
}

std::string XdgWorldListDir(const std::string& dataFolder) {
    // The root becomes an empty prefix, so "/" gives "/tarn32" and not "//tarn32".
    return (dataFolder == "/" ? std::string() : dataFolder) + "/tarn32";
}

namespace {

// The world list path is this folder + "/WorldLis.mud", so the folder keeps
// no trailing slash (except the root itself), and a relative one is made
// absolute now: the About box shows it and nothing may change with a later
// change of directory.
std::string AbsoluteFolder(const std::string& dir, const std::string& cwd) {
    // Called only with a non-empty dir, because an empty folder is refused first. With cwd
    // "/home/a", "lists/" gives "/home/a/lists", and "/" stays "/" because the loop stops at one
    // character.
    std::string out = dir.front() == '/' ? dir : (cwd == "/" ? "" : cwd) + "/" + dir;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

ProgramOptions Fail(std::string error) {
    ProgramOptions out;
    out.action = ProgramOptions::Action::Error;
    out.error = std::move(error);
    return out;
}

} // namespace

ProgramOptions ParseProgramArguments(const std::vector<std::string>& args,
                                     const ProgramEnvironment& env) {
    ProgramOptions out;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Anything not starting with "--" is a plain word, single-dash words included, except "-h"
        // before a "--".
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            if (!optionsEnded && word == "-h") {
                out.action = ProgramOptions::Action::Help;
                return out;
            }
            out.words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t eq = word.find('=');
        // The value is split off at the first '=', so "--world-list-dir=a=b" names the folder
        // "a=b".
        const std::string name = word.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        if (name == "--tls") {
            if (hasValue)
                return Fail("option '--tls' takes no value");
            out.tls = true;
        } else if (name == "--help" || name == "--version" || name == "--xdg") {
            if (hasValue)
                return Fail("option '" + name + "' takes no value");
            // Help and version return at once, so later arguments, even unknown options, are never
            // checked.
            if (name == "--help") {
                out.action = ProgramOptions::Action::Help;
                return out;
            }
            if (name == "--version") {
                out.action = ProgramOptions::Action::Version;
                return out;
            }
            // --xdg and --world-list-dir both set the folder, so whichever comes last wins.
            out.worldListDir = XdgWorldListDir(env.dataFolder);
        } else if (name == "--world-list-dir") {
            std::string dir;
            if (hasValue) {
                dir = word.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the folder even when it starts with "--".
                dir = args[++i];
            } else {
                return Fail("option '--world-list-dir' needs a folder");
            }
            if (dir.empty())
                return Fail("option '--world-list-dir' needs a folder, not an empty name");
            out.worldListDir = AbsoluteFolder(dir, env.currentDirectory);
        } else {
            return Fail("unknown option '" + word + "'");
        }
    }
    // Checked after the loop, so --tls may come before or after the world it applies to.
    if (out.tls && out.words.empty())
        return Fail("option '--tls' needs a world, or a host and a port");
    return out;
}

std::string ProgramUsage() {
    return "Usage: tarn32 [OPTION...] [WORLD]\n"
           "       tarn32 [OPTION...] HOST PORT\n"
           "       tarn32 [OPTION...] telnet://HOST:PORT | telnets://HOST:PORT\n"
           "\n"
           "A MUD client. With WORLD, connects to the world of that name in the world\n"
           "list; with HOST and PORT, to the world with that host and port, which is\n"
           "added to the world list when there is none. A telnets:// address, or\n"
           "--tls, connects with TLS (a world added then keeps TLS on).\n"
           "\n"
           "  --tls                 connect securely (TLS) to WORLD or HOST PORT\n"
           "\n"
           "The world list (WorldLis.mud) and the default sounds folder live in the\n"
           "folder the client is started from, unless one of these options says\n"
           "otherwise:\n"
           "  --world-list-dir DIR  use DIR instead (created when missing)\n"
           "  --xdg                 use the user's data folder, $XDG_DATA_HOME/tarn32\n"
           "                        (by default ~/.local/share/tarn32); the menu entry\n"
           "                        starts the client this way\n"
           "\n"
           "  -h, --help            show this help and exit\n"
           "      --version         show the version and exit\n"
           "  --                    end of options: every later word is part of the\n"
           "                        world name, or the host and port\n"
           "\n"
           "Settings are kept in $XDG_CONFIG_HOME/tarn32.INI (by default\n"
           "~/.config/tarn32.INI). Options with one dash, such as -platform offscreen,\n"
           "are the Qt toolkit's.\n";
}

std::string ProgramVersionText() { return std::string("tarn32 ") + TARN_VERSION + "\n"; }

const char* ProgramVersion() { return TARN_VERSION; }

// Every option error ends with a pointer to --help, prefixed with the program name.
std::string ProgramOptionError(const std::string& error) {
    return "tarn32: " + error + "\nTry 'tarn32 --help' for more information.\n";
}

std::optional<std::string> EnsureFolder(const std::string& path) {
    std::error_code ec;
    // The error_code overloads report failure instead of throwing, and a folder that already
    // exists is not an error.
    std::filesystem::create_directories(path, ec);
    if (ec)
        return ec.message();
    if (!std::filesystem::is_directory(path, ec))
        return ec ? ec.message() : std::string("it exists and is not a folder");
    return std::nullopt;
}
