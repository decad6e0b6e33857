// Any byte stream from a server, cut into reads anywhere and pulled in
// pieces of any size, goes through the telnet layer without a crash, a
// hang or growth without bound, plain or inside a compressed stream; the
// answers it sends are whole commands, and no piece outgrows its room.
//
// The reader is the client's: the server never reads, so every answer
// waits, and the reader stops pulling once the answers that wait reach the
// client's bound. The answers never outgrow the questions the parser read
// by more than a fixed factor. Inside a compressed stream one wire byte can
// inflate to a thousand questions, so what bounds the memory there is the
// reader's stop: the answers that wait stay within the bound and one pull's
// answers, whatever the stream holds.
#include "connection/Mssp.h"
#include "connection/TelnetLayer.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The longest single answer: a terminal-type name, a window size with every
// byte doubled, a character-set acceptance.
constexpr std::size_t kLongestAnswer = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    TerminalCaps caps;
    caps.utf8 = data[0] & 1;
    caps.colours256 = data[0] & 2;
    const bool compress = data[0] & 4;
    // Inside compression the text may be repeated before it is deflated, so
    // that a short input becomes a flood that inflates to up to 160 KiB: as
    // terminal-type requests, enough to ask for more answers than the bound
    // lets wait.
    // A flood is slow to fuzz, so only one compressed input in four makes
    // one; one in four repeats its text a few times.
    const unsigned level = (data[0] >> 4) & 3;
    const std::size_t repeat = level == 3 ? 4096 : level == 2 ? 8 : 1;
    // Diagnostics describe every command: a flood of them costs most of a
    // run's time and is about the bound on answers, not about the words.
    const bool show = (data[0] & 8) && repeat < 4096;
    const std::size_t step = 1 + data[1] % 97;
    const std::size_t room = 1 + data[2] % 200;
    std::string stream(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::size_t inflated = 0;
    if (compress) {
        std::string plain;
        while (plain.size() < (160u << 10) && plain.size() < stream.size() * repeat)
            plain += stream;
        // The text, deflated behind the start of compression, so the parser
        // meets every command inside the inflated text too; the input again
        // behind it, plain after the end of the stream, or damage when the
        // stream never ends.
        // A small window and little memory: each run sets the compressor up
        // afresh, and its default tables cost more than a short input's
        // whole parse. Any window is a valid stream for the reader.
        z_stream z{};
        if (deflateInit2(&z, 1, Z_DEFLATED, 9, 1, Z_DEFAULT_STRATEGY) != Z_OK)
            return 0;
        std::string packed(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(plain.data());
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        const int done = deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        if (done != Z_STREAM_END)
            return 0;
        inflated = plain.size();
        stream = std::string("\xff\xfb\x56\xff\xfa\x56\xff\xf0", 8) + packed + stream;
    }

    TelnetLayer layer(caps);
    layer.SetShowNegotiation(show);
    // What a server says about itself is read within the limits.
    auto mssp = std::make_shared<MsspReader>();
    layer.AddReader(mssp);
    layer.SetWindowSize(data[1], data[2]);
    std::size_t waiting = 0; // every answer: the server reads none of them
    bool stopped = false;
    for (std::size_t at = 0; at < stream.size() && !stopped; at += step) {
        layer.Feed(std::string_view(stream).substr(at, step));
        for (int guard = 0; layer.HasPending(); ++guard) {
            if (guard > 1000000)
                std::abort(); // a layer that never empties would hang the client
            if (waiting >= TelnetLayer::kSendBacklogLimit) {
                stopped = true; // the client reads no more until the server does
                break;
            }
            const TelnetPiece piece = layer.Pull(room);
            if (piece.data.size() > room)
                std::abort();
            const std::string r = layer.TakeReplies();
            if (!r.empty() && static_cast<unsigned char>(r[0]) != 255)
                std::abort();
            if (r.size() > TelnetLayer::kPullReplyBudget + kLongestAnswer)
                std::abort(); // one pull answers no more than its budget
            waiting += r.size();
        }
    }
    if (mssp->Variables().size() > Mssp::kMaxVariables)
        std::abort();
    for (const MsspVariable& v : mssp->Variables())
        if (v.name.empty() || v.values.size() > Mssp::kMaxValues)
            std::abort();
    // What waits never passes the bound by more than one pull's answers.
    if (waiting > TelnetLayer::kSendBacklogLimit + TelnetLayer::kPullReplyBudget + kLongestAnswer)
        std::abort();
    // The answers never outgrow the questions by more than a fixed factor,
    // counted in the bytes the parser reads: the wire, and inside
    // compression what the wire inflates to.
    if (waiting > 64 + 64 * (stream.size() + inflated))
        std::abort();
    return 0;
}
