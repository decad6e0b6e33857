/*
 * Turns a game's sound requests, from GMCP Client.Media messages or MSP text lines, into
 * MediaCommand values, and reduces the names and addresses in them to ones fit for the disk and
 * the network. ParseMediaCommand and ParseMspLine fill the fields and clamp the numbers.
 * SafeMediaFileName, SafeMediaPath and WorldMediaFolderName cut server-given names down to file
 * and folder names through CleanPart. MediaUrl joins a cleaned, percent-encoded path to an http or
 * https base. IsAudioFileName and AudioBytesMatchName check a file's ending and its first bytes.
 */
#include "gamedata/MediaCommand.h"

#include "gamedata/GameData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

using json = nlohmann::ordered_json;

namespace {

// Folds byte by byte through unsigned char, as std::tolower requires; every case-free comparison
// in this file goes through it.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A field by name without regard to case, as games spell them differently.
const json* Field(const json& data, std::string_view name) {
    if (!data.is_object())
        return nullptr;
    // Linear scan that returns the first key matching after folding; `name` must already be lower
    // case, as every caller passes it.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (Lower(it.key()) == name)
            return &*it;
    return nullptr;
}

std::string TextField(const json& data, std::string_view name) {
    const json* v = Field(data, name);
    if (!v)
        return {};
    // A number is kept as its JSON text, so "name": 5 reads as "5"; any other kind gives an empty
    // string.
    if (v->is_string())
        return v->get<std::string>();
    if (v->is_number())
        return v->dump();
    return {};
}

// Numbers come as numbers or as strings of digits.
std::optional<long long> NumberField(const json& data, std::string_view name) {
    const json* v = Field(data, name);
    return v ? GameNumber(*v) : std::nullopt;
}

bool BoolField(const json& data, std::string_view name, bool otherwise) {
    const json* v = Field(data, name);
    if (!v)
        return otherwise;
    // A string is true only when it reads "true" in any case, so "yes" or "1" is false; a number
    // is true when nonzero; an object, array or null falls back to `otherwise`.
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_string())
        return Lower(v->get<std::string>()) == "true";
    if (v->is_number())
        return v->get<double>() != 0;
    return otherwise;
}

MediaCommand::Type TypeOf(std::string_view text, MediaCommand::Type otherwise) {
    const std::string t = Lower(text);
    if (t == "sound")
        return MediaCommand::Type::Sound;
    if (t == "music")
        return MediaCommand::Type::Music;
    return otherwise;
}

bool IsHttpUrl(std::string_view url) {
    const std::string l = Lower(url.substr(0, 8));
    return l.starts_with("http://") || l.starts_with("https://");
}

} // namespace

std::optional<MediaCommand> ParseMediaCommand(std::string_view message, const json& data) {
    // Message names are compared after folding, so "Client.Media.Play" and "client.media.play" are
    // one.
    const std::string m = Lower(message);
    MediaCommand c;
    if (m == "client.media.default") {
        // Default carries only the base url. Stop keeps its filters as sent, and a missing or
        // unknown type means Any.
        c.kind = MediaCommand::Kind::Default;
        c.url = TextField(data, "url");
        return c;
    }
    if (m == "client.media.stop") {
        c.kind = MediaCommand::Kind::Stop;
        c.name = TextField(data, "name");
        c.key = TextField(data, "key");
        c.tag = TextField(data, "tag");
        c.type = TypeOf(TextField(data, "type"), MediaCommand::Type::Any);
        return c;
    }
    if (m != "client.media.load" && m != "client.media.play")
        return std::nullopt;
    c.kind = m == "client.media.load" ? MediaCommand::Kind::Load : MediaCommand::Kind::Play;
    c.name = TextField(data, "name");
    // Load and Play need a name; without one no command is made.
    if (c.name.empty())
        return std::nullopt;
    c.url = TextField(data, "url");
    c.type = TypeOf(TextField(data, "type"), MediaCommand::Type::Sound);
    // Missing values take defaults and the rest are clamped: a volume of 0 becomes 1 and 250
    // becomes 100. Loops of -1 stay as they are, while 0 becomes 1 and 5000 becomes 1000.
    c.volume = static_cast<int>(std::clamp<long long>(NumberField(data, "volume").value_or(50), 1, 100));
    const long long loops = NumberField(data, "loops").value_or(1);
    c.loops = loops == -1 ? -1 : static_cast<int>(std::clamp<long long>(loops, 1, 1000));
    c.key = TextField(data, "key");
    c.tag = TextField(data, "tag");
    c.priority = static_cast<int>(std::clamp<long long>(NumberField(data, "priority").value_or(0), 0, 100));
    // "continue" defaults to true when absent; "start" is clamped to 0..86400000.
    c.continueSame = BoolField(data, "continue", true);
    c.startMs = static_cast<int>(std::clamp<long long>(NumberField(data, "start").value_or(0), 0, 86400000));
    return c;
}

namespace {

constexpr std::size_t kMaxPart = 120;
constexpr std::size_t kMaxParts = 8;

// Characters no file system of ours takes in a name, or that lead elsewhere.
bool Unsafe(unsigned char b) {
    // Bytes 0x80 and above pass, so UTF-8 names survive in path parts.
    return b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(b)) !=
                                         std::string_view::npos;
}

// One part of a name as a file or folder may be called: unsafe characters
// dropped, no leading dot (no hidden files) or space, no trailing dot or
// space, at most kMaxPart bytes with the end (the file's ending) kept.
std::string CleanPart(std::string_view part, bool asciiOnly) {
    std::string out;
    for (char c : part) {
        const auto b = static_cast<unsigned char>(c);
        // With asciiOnly, only letters, digits, '.', '-', '_' and space stay; otherwise only the
        // unsafe bytes go.
        if (asciiOnly ? (std::isalnum(b) || c == '.' || c == '-' || c == '_' || c == ' ')
                      : !Unsafe(b))
            out += c;
    }
    auto trim = [&out] {
        std::size_t front = 0;
        while (front < out.size() && (out[front] == '.' || out[front] == ' '))
            ++front;
        out.erase(0, front);
        while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
            out.pop_back();
    };
    trim();
    // Cutting from the front keeps the ending, so 130 bytes lose their first 10. When byte 10
    // continues a UTF-8 character, the cut moves past it, so the result can be shorter than
    // kMaxPart.
    if (out.size() > kMaxPart) {
        std::size_t cut = out.size() - kMaxPart;
        // Never in the middle of a UTF-8 character.
        while (cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            ++cut;
        out.erase(0, cut);
        // Shortening may have left a dot in front.
        trim();
    }
    return out;
}

} // namespace

std::string SafeMediaFileName(std::string_view name) {
    // Only the last part of a path names the file: "../../x.wav" is "x.wav".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // A file name is cleaned to ASCII only, more strictly than the parts of a path.
    return CleanPart(name, true);
}

std::string SafeMediaPath(std::string_view name) {
    std::string out;
    std::size_t parts = 0;
    while (!name.empty()) {
        // Each pass takes the text up to the next '/' or '\' and removes it along with that
        // separator; the last part has none.
        const std::size_t sep = name.find_first_of("/\\");
        const std::string_view raw = name.substr(0, sep);
        name.remove_prefix(sep == std::string_view::npos ? name.size() : sep + 1);
        // "." and ".." lead nowhere inside the folder: they are left out,
        // as empty parts are, and never climb out of it.
        if (raw.empty() || raw == "." || raw == "..")
            continue;
        const std::string part = CleanPart(raw, false);
        // A part that cleaning empties, such as "...", is skipped and not counted.
        if (part.empty())
            continue;
        // A ninth kept part empties the whole result rather than its tail: "a/b/c/d/e/f/g/h/i"
        // gives "".
        if (++parts > kMaxParts)
            return {};
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::string PercentEncodePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        // Any other byte becomes '%' and two upper-case hex digits, high nibble first: a space
        // (0x20) becomes "%20", and '%' itself becomes "%25".
        if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

bool IsAudioFileName(std::string_view name) {
    // The ending is compared after folding, so "RAIN.WAV" counts.
    const std::string l = Lower(name);
    for (const char* ending : {".wav", ".mp3", ".ogg", ".oga", ".opus", ".flac", ".mid", ".midi"})
        if (l.ends_with(ending))
            return true;
    return false;
}

bool AudioBytesMatchName(std::string_view name, std::string_view bytes) {
    const std::string l = Lower(name);
    auto starts = [&](std::string_view magic) { return bytes.starts_with(magic); };
    // Each ending accepts only its own leading bytes. An empty file, or any ending not listed, is
    // refused.
    if (l.ends_with(".wav"))
        return starts("RIFF") || starts("RIFX") || starts("RF64");
    if (l.ends_with(".ogg") || l.ends_with(".oga") || l.ends_with(".opus"))
        return starts("OggS");
    if (l.ends_with(".flac"))
        return starts("fLaC");
    if (l.ends_with(".mid") || l.ends_with(".midi"))
        return starts("MThd") || starts("RIFF");
    if (l.ends_with(".mp3")) {
        // An ID3 tag, or straight into a frame: eleven set bits of sync.
        return starts("ID3") ||
               (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0);
    }
    return false;
}

std::string WorldMediaFolderName(std::string_view worldName) {
    std::string name = SafeMediaFileName(worldName);
    // A name that cleaning left unchanged and not empty is used as it is, with no mark.
    if (name == worldName && !name.empty())
        return name;
    // FNV-1a: the same mark for the same name on every run and system.
    std::uint32_t hash = 2166136261u;
    for (char c : worldName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string mark;
    // Eight hex digits, most significant nibble first.
    for (int shift = 28; shift >= 0; shift -= 4)
        mark += kHex[(hash >> shift) & 0xF];
    // "Dune?" cleans to "Dune", which differs, so it gives "Dune" plus a space and eight digits; a
    // name that cleans to nothing becomes "world" with the mark.
    return (name.empty() ? std::string("world") : name) + " " + mark;
}

std::string MediaUrl(const MediaCommand& command, std::string_view defaultUrl) {
    std::string base = command.url.empty() ? std::string(defaultUrl) : command.url;
    if (base.empty() || !IsHttpUrl(base))
        return {};
    const std::string path = SafeMediaPath(command.name);
    if (path.empty())
        return {};
    // A '/' is added only when the base lacks one; a base ending in "snd" and the name
    // "weather/big rain.ogg" end as "snd/weather/big%20rain.ogg".
    if (!base.ends_with('/'))
        base += '/';
    return base + PercentEncodePath(path);
}

std::optional<MediaCommand> ParseMspLine(std::string_view line) {
    // Trailing line ends are dropped first, so a line read with its newline still matches.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // kind stays at its default, Play, unless the line says OFF.
    MediaCommand c;
    if (line.starts_with("!!SOUND("))
        c.type = MediaCommand::Type::Sound;
    else if (line.starts_with("!!MUSIC("))
        c.type = MediaCommand::Type::Music;
    else
        return std::nullopt;
    if (!line.ends_with(')'))
        return std::nullopt;
    // The 8 bytes of "!!SOUND(" or "!!MUSIC(" and the final ')' are cut off: "!!SOUND(rain.wav
    // V=50 L=2)" leaves "rain.wav V=50 L=2".
    std::string_view inside = line.substr(8, line.size() - 9);
    std::vector<std::string_view> words;
    while (!inside.empty()) {
        const std::size_t space = inside.find(' ');
        // A space at the front is only removed, so a run of spaces yields no empty words.
        if (space != 0)
            words.push_back(inside.substr(0, space));
        if (space == std::string_view::npos)
            break;
        inside.remove_prefix(space + 1);
    }
    if (words.empty())
        return std::nullopt;
    c.name = std::string(words[0]);
    // OFF in any case makes a Stop with no name that keeps the line's type.
    if (Lower(c.name) == "off") {
        c.kind = MediaCommand::Kind::Stop;
        c.name.clear();
        return c;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        // A parameter needs a letter, '=' and at least one byte of value; anything else is
        // skipped, and a repeated letter overwrites the earlier one.
        if (w.size() < 3 || w[1] != '=')
            continue;
        const std::string_view value = w.substr(2);
        // A server's line may say anything after the '=': what is not a
        // whole number leaves the parameter at its default.
        const std::optional<long long> parsed = ReadWholeNumber(value);
        const bool isNumber = parsed.has_value();
        const long long number = parsed.value_or(0);
        // The letter matches in any case. V, L and P clamp as ParseMediaCommand does, C is false
        // only for exactly "0", and U takes its text as it stands.
        switch (std::toupper(static_cast<unsigned char>(w[0]))) {
        case 'V': if (isNumber) c.volume = static_cast<int>(std::clamp<long long>(number, 1, 100)); break;
        case 'L': if (isNumber) c.loops = number == -1 ? -1 : static_cast<int>(std::clamp<long long>(number, 1, 1000)); break;
        case 'P': if (isNumber) c.priority = static_cast<int>(std::clamp<long long>(number, 0, 100)); break;
        case 'C': c.continueSame = value != "0"; break;
        case 'U': c.url = std::string(value); break;
        default: break;
        }
    }
    return c;
}
