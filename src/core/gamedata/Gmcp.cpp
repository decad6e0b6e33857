/*
 * Handles the GMCP telnet option for one connection. SplitGmcp divides each subnegotiation into a
 * name and its JSON text. Read then drops the message when it is nameless, oversized, too deep or
 * invalid JSON; otherwise it answers Core.Ping, queues Client.Media commands and Room.Info
 * messages, and merges the value into the shared GameData under the message's name. The queues are
 * bounded deques that TakeMedia and TakeRoomMessages drain whole; Stopped clears them and drops
 * every package but MSDP from the tree.
 */
#include "gamedata/Gmcp.h"

#include "gamedata/GameJsonReader.h"

#include <algorithm>

namespace {

// Printable ASCII without the space, 0x21 through 0x7E; a space, a control or any byte of a UTF-8
// sequence ends the name.
bool NameCharacter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Folds ASCII capitals only, so the comparison does not depend on the locale.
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
    // The name must reach the end or be followed by whitespace, so "Roomé {...}" gives nothing
    // rather than a shortened name "Room".
    if (end == 0 || (end < payload.size() && payload[end] != ' ' && payload[end] != '\t' &&
                     payload[end] != '\r' && payload[end] != '\n'))
        return std::nullopt;
    GmcpMessage m{std::string(payload.substr(0, end)), {}};
    std::string_view rest = payload.substr(end);
    // Leading whitespace is dropped, so json is empty when only whitespace followed the name.
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' ||
                             rest.front() == '\r' || rest.front() == '\n'))
        rest.remove_prefix(1);
    m.json = std::string(rest);
    return m;
}

// Counts brackets outside strings, skipping escaped quotes: {"a":[1,{}]} reaches 3. Closing
// brackets lower the running depth, and only the peak is returned.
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

// Without data the payload is the bare name, with no trailing space.
std::string GmcpPayload(std::string_view name, std::string_view json) {
    std::string out(name);
    if (!json.empty()) {
        out += ' ';
        out += json;
    }
    return out;
}

GmcpReader::GmcpReader(std::shared_ptr<GameData> data, std::string version, bool media)
    : m_data(std::move(data)), m_version(std::move(version)), m_mediaWanted(media) {}

std::vector<std::string> GmcpReader::Started() {
    // Two payloads in order: the hello with the client's name and version, then the supported
    // packages. Either branch adds the list's closing bracket, and only the media branch adds
    // "Client.Media 1".
    const GameJson hello = {{"client", "Tarn32"}, {"version", m_version}};
    const std::string supports = R"(["Core 1","Char 1","Char.Vitals 1","Char.Status 1","Room 1",)"
                                 R"("Room.Info 1","Comm.Channel 1")";
    return {GmcpPayload("Core.Hello", hello.dump()),
            GmcpPayload("Core.Supports.Set",
                        supports + (m_mediaWanted ? R"(,"Client.Media 1"])" : "]"))};
}

TelnetOptionReader::Result GmcpReader::Read(std::string_view payload) {
    Result result;
    const auto message = SplitGmcp(payload);
    if (!message) {
        result.problem = "A GMCP message without a name was dropped.";
        return result;
    }
    const std::string& name = message->name;
    // The check follows the split so the message can be named; the whole payload, name included,
    // counts against kMaxMessage.
    if (payload.size() > Gmcp::kMaxMessage) {
        result.problem = "The GMCP message " + name + " was larger than 64 KiB and was dropped.";
        return result;
    }
    // Each part of the name is a level of the tree, as each bracket is.
    const auto parts = static_cast<int>(std::count(name.begin(), name.end(), '.')) + 1;
    if (parts + JsonDepth(message->json) > Gmcp::kMaxDepth) {
        result.problem =
            "The GMCP message " + name + " nested deeper than 64 levels and was dropped.";
        return result;
    }
    GameJson value; // null: a message without data
    // A failed parse drops the whole message. Cut keys or text still keep it, and are only noted
    // in the tree.
    if (!message->json.empty()) {
        GameJsonRead read = ReadGameJson(message->json);
        if (!read.valid) {
            result.problem = "The GMCP message " + name + " was not valid JSON and was dropped.";
            return result;
        }
        if (read.cutKeys)
            m_data->NoteCutKeys();
        if (read.cutText)
            m_data->NoteCutText();
        value = std::move(read.value);
    }
    if (StartsWithNoCase(name, "Core.Ping")) {
        // The server measures the time to our answer; it carries no data.
        result.replies.push_back("Core.Ping");
    }
    // ParseMediaCommand gives nothing for an unknown message or a Play without a name, so nothing
    // is queued. When the queue is full, the oldest request makes room for the newest.
    if (m_mediaWanted && StartsWithNoCase(name, "Client.Media.")) {
        if (auto media = ParseMediaCommand(name, value)) {
            if (m_media.size() >= Gmcp::kMaxPendingMedia)
                m_media.pop_front();
            m_media.push_back(std::move(*media));
        }
    }
    // Size 9 together with the case-free prefix makes this an exact, case-free match of
    // "Room.Info", never "Room.Info.X"; a Room.Info without data is not queued.
    if (name.size() == 9 && StartsWithNoCase(name, "Room.Info") && !message->json.empty()) {
        if (m_rooms.size() >= Gmcp::kMaxPendingRooms)
            m_rooms.pop_front();
        m_rooms.push_back(*message);
    }
    // The raw text is kept for every accepted message, including those without data.
    m_data->KeepRaw(name, payload.substr(name.size()).empty()
                              ? std::string()
                              : message->json);
    // A message without data tells of an event ("Core.Goodbye"); it holds
    // no value and must not wipe out a package of the same name.
    if (!value.is_null())
        m_data->Merge(name, std::move(value));
    // Every accepted message reports a change under its name and passes on whatever TakeNotices
    // returns as the problem text.
    result.problem = m_data->TakeNotices();
    result.changed = true;
    result.topic = name;
    return result;
}

void GmcpReader::Stopped() {
    // What the server sent over GMCP is no longer kept up to date.
    m_data->RemovePackages([](std::string_view package) { return package != "MSDP"; });
    m_media.clear();
    m_rooms.clear();
}

std::deque<GmcpMessage> GmcpReader::TakeRoomMessages() {
    // Swapping hands over the queue and leaves it empty in one step, with no copy.
    std::deque<GmcpMessage> out;
    out.swap(m_rooms);
    return out;
}

std::deque<MediaCommand> GmcpReader::TakeMedia() {
    std::deque<MediaCommand> out;
    out.swap(m_media);
    return out;
}
