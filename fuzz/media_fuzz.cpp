// A server's sound requests: MSP trigger lines in the text, cut into reads
// anywhere, and Client.Media messages over GMCP. Nothing throws, every line
// of text comes out again but the trigger lines, and every name the client
// would fetch or keep stays a clean path inside the world's folder.
#include "gamedata/GameData.h"
#include "gamedata/Gmcp.h"
#include "gamedata/MediaCommand.h"
#include "gamedata/MspLines.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

void CheckCommand(const MediaCommand& c) {
    if (c.volume < 1 || c.volume > 100 || c.priority < 0 || c.priority > 100 ||
        (c.loops != -1 && (c.loops < 1 || c.loops > 1000)) || c.startMs < 0)
        std::abort();
    const std::string path = SafeMediaPath(c.name);
    if (path.starts_with('/') || path.find("//") != std::string::npos || path.ends_with('/'))
        std::abort();
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part.front() == '.' || part.size() > 120 ||
            part.find('\\') != std::string_view::npos)
            std::abort();
        for (char ch : part)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                std::abort();
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    }
    // The base address may be the server's own; the part the name adds is
    // always the clean path, percent-encoded.
    const std::string encoded = PercentEncodePath(path);
    for (char ch : encoded)
        if (!std::isalnum(static_cast<unsigned char>(ch)) &&
            std::string_view("-._~/%").find(ch) == std::string_view::npos)
            std::abort();
    const std::string url = MediaUrl(c, "http://game/media/");
    if (!url.empty() && !url.ends_with(encoded))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] & 1) {
        // MSP: the text in reads of `step` bytes.
        const std::size_t step = 1 + data[1] % 64;
        MspLineFilter filter;
        std::vector<MediaCommand> commands;
        std::string out;
        for (std::size_t at = 0; at < input.size(); at += step)
            out += filter.Filter(input.substr(at, step), commands);
        out += filter.Flush();
        if (out.size() > input.size())
            std::abort();
        for (const MediaCommand& c : commands)
            CheckCommand(c);
        if (auto line = ParseMspLine(input))
            CheckCommand(*line);
        return 0;
    }
    // Client.Media over GMCP: the name taken from the input's first line.
    auto game = std::make_shared<GameData>();
    GmcpReader reader(game, "0");
    static const char* const kNames[] = {"Client.Media.Play", "Client.Media.Load",
                                         "Client.Media.Stop", "Client.Media.Default"};
    const std::string payload = std::string(kNames[data[1] % 4]) + " " + std::string(input);
    reader.Read(payload);
    for (const MediaCommand& c : reader.TakeMedia())
        CheckCommand(c);
    if (game->Nodes() > GameData::kMaxNodes || game->Bytes() > GameData::kMaxBytes)
        std::abort();
    return 0;
}
