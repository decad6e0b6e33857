#pragma once

#include "connection/TelnetOptionReader.h"
#include "gamedata/GameData.h"
#include "gamedata/MediaCommand.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// GMCP (telnet option 201): each subnegotiation is one message,
//     IAC SB GMCP "Package.Message" [" " JSON] IAC SE
namespace Gmcp {
inline constexpr unsigned char Option = 201;
// A message longer than this, or nesting deeper (the parts of its name
// count as levels), is dropped before it is parsed, so a hostile server
// cannot make the client build a huge or deep tree.
inline constexpr std::size_t kMaxMessage = 64 * 1024;
inline constexpr int kMaxDepth = 64;
// Sound requests not yet taken by the window; older ones are dropped.
inline constexpr std::size_t kMaxPendingMedia = 64;
// Room messages not yet taken by the map; older ones are dropped.
inline constexpr std::size_t kMaxPendingRooms = 256;
} // namespace Gmcp

struct GmcpMessage {
    std::string name;  // "Char.Vitals"
    std::string json;  // the text after the name, empty when none
};

// Splits a subnegotiation into its name and its data; nothing when the name
// is empty or holds characters no package name has (controls, non-ASCII).
std::optional<GmcpMessage> SplitGmcp(std::string_view payload);

// The deepest nesting of arrays and objects in a JSON text, counted without
// parsing it (strings are skipped).
int JsonDepth(std::string_view text);

// A message of the client: the name, a space and the JSON text.
std::string GmcpPayload(std::string_view name, std::string_view json);

// The GMCP of one connection: says hello once the server agrees, keeps what
// the server sends in the window's data tree, answers Core.Ping and queues
// Client.Media requests for the window to carry out.
class GmcpReader : public TelnetOptionReader {
public:
    // `media`: the world lets the server play sounds; only then does the
    // client say it supports Client.Media, and queue its requests.
    GmcpReader(std::shared_ptr<GameData> data, std::string version, bool media = true);

    unsigned char Option() const override { return Gmcp::Option; }
    Result Read(std::string_view payload) override;
    std::vector<std::string> Started() override;
    void Stopped() override;

    // The sound requests received since the last call, in order.
    std::deque<MediaCommand> TakeMedia();
    // The room messages ("Room.Info") received since the last call, in
    // order: the tree keeps only the last one, and the map must see each
    // room the player walked through, even when several came in one read.
    std::deque<GmcpMessage> TakeRoomMessages();

private:
    std::shared_ptr<GameData> m_data;
    std::string m_version;
    bool m_mediaWanted = true;
    std::deque<MediaCommand> m_media;
    std::deque<GmcpMessage> m_rooms;
};
