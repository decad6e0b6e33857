#include "gamedata/Gmcp.h"

namespace {

bool NameCharacter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (low(text[i]) != low(prefix[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<GmcpMessage> SplitGmcp(std::string_view payload) {
    std::size_t end = 0;
    while (end < payload.size() && NameCharacter(payload[end]))
        ++end;
    if (end == 0 || (end < payload.size() && payload[end] != ' ' && payload[end] != '\t' &&
                     payload[end] != '\r' && payload[end] != '\n'))
        return std::nullopt;
    GmcpMessage m{std::string(payload.substr(0, end)), {}};
    std::string_view rest = payload.substr(end);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' ||
                             rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    m.json = std::string(rest);
    return m;
}

int JsonDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[': deepest = std::max(deepest, ++depth); break;
        case '}':
        case ']': --depth; break;
        default: break;
        }
    }
    return deepest;
}

std::string GmcpPayload(std::string_view name, std::string_view json) {
    std::string out(name);
    if (!json.empty()) {
        out += ' ';
        out += json;
    }
    return out;
}

GmcpReader::GmcpReader(std::shared_ptr<GameData> data, std::string version)
    : m_data(std::move(data)), m_version(std::move(version)) {}

std::vector<std::string> GmcpReader::Started() {
    const GameJson hello = {{"client", "Tarn32"}, {"version", m_version}};
    return {GmcpPayload("Core.Hello", hello.dump()),
            GmcpPayload("Core.Supports.Set",
                        R"(["Core 1","Char 1","Char.Vitals 1","Char.Status 1","Room 1",)"
                        R"("Room.Info 1","Comm.Channel 1","Client.Media 1"])")};
}

TelnetOptionReader::Result GmcpReader::Read(std::string_view payload) {
    Result result;
    const auto message = SplitGmcp(payload);
    if (!message) {
        result.problem = "A GMCP message without a name was dropped.";
        return result;
    }
    const std::string& name = message->name;
    if (payload.size() > Gmcp::kMaxMessage) {
        result.problem = "The GMCP message " + name + " was larger than 64 KiB and was dropped.";
        return result;
    }
    if (JsonDepth(message->json) > Gmcp::kMaxDepth) {
        result.problem =
            "The GMCP message " + name + " nested deeper than 64 levels and was dropped.";
        return result;
    }
    GameJson value; // null: a message without data
    if (!message->json.empty()) {
        value = GameJson::parse(message->json, nullptr, false);
        if (value.is_discarded()) {
            result.problem = "The GMCP message " + name + " was not valid JSON and was dropped.";
            return result;
        }
    }
    if (StartsWithNoCase(name, "Core.Ping")) {
        // The server measures the time to our answer; it carries no data.
        result.replies.push_back("Core.Ping");
    }
    if (StartsWithNoCase(name, "Client.Media.")) {
        if (auto media = ParseMediaCommand(name, value)) {
            if (m_media.size() >= Gmcp::kMaxPendingMedia)
                m_media.pop_front();
            m_media.push_back(std::move(*media));
        }
    }
    m_data->KeepRaw(name, payload.substr(name.size()).empty()
                              ? std::string()
                              : message->json);
    // A message without data tells of an event ("Core.Goodbye"); it holds
    // no value and must not wipe out a package of the same name.
    if (!value.is_null() && !m_data->Merge(name, value) && !m_toldFull) {
        m_toldFull = true;
        result.problem = "The game data holds " + std::to_string(GameData::kMaxNodes) +
                         " values; further ones are dropped.";
    }
    result.changed = true;
    result.topic = name;
    return result;
}

std::deque<MediaCommand> GmcpReader::TakeMedia() {
    std::deque<MediaCommand> out;
    out.swap(m_media);
    return out;
}
