#include "gamedata/MediaCommand.h"

#include <algorithm>
#include <cctype>

using json = nlohmann::ordered_json;

namespace {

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
    for (auto it = data.begin(); it != data.end(); ++it)
        if (Lower(it.key()) == name)
            return &*it;
    return nullptr;
}

std::string TextField(const json& data, std::string_view name) {
    const json* v = Field(data, name);
    if (!v)
        return {};
    if (v->is_string())
        return v->get<std::string>();
    if (v->is_number())
        return v->dump();
    return {};
}

// Numbers come as numbers or as strings of digits.
std::optional<long long> NumberField(const json& data, std::string_view name) {
    const json* v = Field(data, name);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<long long>();
    if (v->is_number_float())
        return static_cast<long long>(v->get<double>());
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        if (s.empty() || s.size() > 12)
            return std::nullopt;
        std::size_t i = s[0] == '-' ? 1 : 0;
        if (i == s.size())
            return std::nullopt;
        for (std::size_t j = i; j < s.size(); ++j)
            if (s[j] < '0' || s[j] > '9')
                return std::nullopt;
        return std::stoll(s);
    }
    return std::nullopt;
}

bool BoolField(const json& data, std::string_view name, bool otherwise) {
    const json* v = Field(data, name);
    if (!v)
        return otherwise;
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
    const std::string m = Lower(message);
    MediaCommand c;
    if (m == "client.media.default") {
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
    if (c.name.empty())
        return std::nullopt;
    c.url = TextField(data, "url");
    c.type = TypeOf(TextField(data, "type"), MediaCommand::Type::Sound);
    c.volume = static_cast<int>(std::clamp<long long>(NumberField(data, "volume").value_or(50), 1, 100));
    const long long loops = NumberField(data, "loops").value_or(1);
    c.loops = loops == -1 ? -1 : static_cast<int>(std::clamp<long long>(loops, 1, 1000));
    c.key = TextField(data, "key");
    c.tag = TextField(data, "tag");
    c.priority = static_cast<int>(std::clamp<long long>(NumberField(data, "priority").value_or(0), 0, 100));
    c.continueSame = BoolField(data, "continue", true);
    c.startMs = static_cast<int>(std::clamp<long long>(NumberField(data, "start").value_or(0), 0, 86400000));
    return c;
}

std::string SafeMediaFileName(std::string_view name) {
    // Only the last part of a path names the file: "../../x.wav" is "x.wav".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string out;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '.' || c == '-' || c == '_' || c == ' ')
            out += c;
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    if (out.size() > 120)
        out.erase(0, out.size() - 120);
    return out;
}

bool IsAudioFileName(std::string_view name) {
    const std::string l = Lower(name);
    for (const char* ending : {".wav", ".mp3", ".ogg", ".oga", ".opus", ".flac", ".mid", ".midi"})
        if (l.ends_with(ending))
            return true;
    return false;
}

std::string MediaUrl(const MediaCommand& command, std::string_view defaultUrl) {
    std::string base = command.url.empty() ? std::string(defaultUrl) : command.url;
    if (base.empty() || !IsHttpUrl(base))
        return {};
    if (!base.ends_with('/'))
        base += '/';
    return base + command.name;
}

std::optional<MediaCommand> ParseMspLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    MediaCommand c;
    if (line.starts_with("!!SOUND("))
        c.type = MediaCommand::Type::Sound;
    else if (line.starts_with("!!MUSIC("))
        c.type = MediaCommand::Type::Music;
    else
        return std::nullopt;
    if (!line.ends_with(')'))
        return std::nullopt;
    std::string_view inside = line.substr(8, line.size() - 9);
    std::vector<std::string_view> words;
    while (!inside.empty()) {
        const std::size_t space = inside.find(' ');
        if (space != 0)
            words.push_back(inside.substr(0, space));
        if (space == std::string_view::npos)
            break;
        inside.remove_prefix(space + 1);
    }
    if (words.empty())
        return std::nullopt;
    c.name = std::string(words[0]);
    if (Lower(c.name) == "off") {
        c.kind = MediaCommand::Kind::Stop;
        c.name.clear();
        return c;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w.size() < 3 || w[1] != '=')
            continue;
        const std::string value(w.substr(2));
        long long number = 0;
        bool isNumber = !value.empty() && value.size() < 10;
        for (char ch : value)
            isNumber = isNumber && ((ch >= '0' && ch <= '9') || ch == '-');
        if (isNumber)
            number = std::stoll(value);
        switch (std::toupper(static_cast<unsigned char>(w[0]))) {
        case 'V': if (isNumber) c.volume = static_cast<int>(std::clamp<long long>(number, 1, 100)); break;
        case 'L': if (isNumber) c.loops = number == -1 ? -1 : static_cast<int>(std::clamp<long long>(number, 1, 1000)); break;
        case 'P': if (isNumber) c.priority = static_cast<int>(std::clamp<long long>(number, 0, 100)); break;
        case 'C': c.continueSame = value != "0"; break;
        case 'U': c.url = value; break;
        default: break;
        }
    }
    return c;
}
