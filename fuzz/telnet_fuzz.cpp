// Any byte stream from a server, cut into reads anywhere and pulled in
// pieces of any size, goes through the telnet layer without a crash, a
// hang or growth without bound, plain or inside a compressed stream; the
// answers it sends are whole commands, and no piece outgrows its room.
#include "connection/Mssp.h"
#include "connection/TelnetLayer.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    TerminalCaps caps;
    caps.utf8 = data[0] & 1;
    caps.colours256 = data[0] & 2;
    const bool compress = data[0] & 4;
    const bool show = data[0] & 8;
    const std::size_t step = 1 + data[1] % 97;
    const std::size_t room = 1 + data[2] % 200;
    std::string stream(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (compress) {
        // The rest, deflated behind the start of compression, so the parser
        // meets every command inside the inflated text too; a stream of
        // random bytes after the start tests the damaged case.
        uLongf length = compressBound(static_cast<uLong>(stream.size()));
        std::string packed(length, '\0');
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                      reinterpret_cast<const Bytef*>(stream.data()),
                      static_cast<uLong>(stream.size()), 1) != Z_OK)
            return 0;
        packed.resize(length);
        stream = std::string("\xff\xfb\x56\xff\xfa\x56\xff\xf0", 8) + packed + stream;
    }

    TelnetLayer layer(caps);
    layer.SetShowNegotiation(show);
    // What a server says about itself is read within the limits.
    auto mssp = std::make_shared<MsspReader>();
    layer.AddReader(mssp);
    layer.SetWindowSize(data[1], data[2]);
    std::size_t replies = 0;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        layer.Feed(std::string_view(stream).substr(at, step));
        for (int guard = 0; layer.HasPending(); ++guard) {
            if (guard > 1000000)
                std::abort(); // a layer that never empties would hang the client
            const TelnetPiece piece = layer.Pull(room);
            if (piece.data.size() > room)
                std::abort();
            const std::string r = layer.TakeReplies();
            if (!r.empty() && static_cast<unsigned char>(r[0]) != 255)
                std::abort();
            replies += r.size();
        }
    }
    if (mssp->Variables().size() > Mssp::kMaxVariables)
        std::abort();
    for (const MsspVariable& v : mssp->Variables())
        if (v.name.empty() || v.values.size() > Mssp::kMaxValues)
            std::abort();
    // Answers never outgrow the questions by more than a fixed factor.
    if (replies > 64 + 64 * stream.size())
        std::abort();
    return 0;
}
