/*
 * Checks the telnet layer that sits between raw reads and the text window. Feed takes bytes, Pull
 * hands back pieces of text no larger than a given room, each ending at the events that cut it,
 * and TakeReplies collects the bytes to send back. The stream table is run whole, byte by byte,
 * and cut in two at every position, so no result may depend on where reads end. Separate tests
 * cover compression and damaged zlib input, overlong subnegotiations, reply budgets under floods,
 * diagnostics, the option state machine, the line encoder and the terminal capability bits.
 */
#include "connection/TelnetCodes.h"
#include "connection/TelnetLayer.h"
#include "connection/TelnetOptions.h"

#include "TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = TelnetEvent::Kind;
// Telnet command bytes as they appear on the wire; the streams below combine these with option
// numbers.
constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249,
              NOP = 241, SE = 240, EOR = 239;

// Produces one finished zlib stream at level 6. compressBound gives the worst-case size, compress2
// writes the real size back into size, and the resize trims the unused tail.
std::string Deflate(const std::string& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(plain.data()),
                        static_cast<uLong>(plain.size()), 6),
              Z_OK);
    out.resize(size);
    return out;
}

// Everything the layer made of a stream.
struct Outcome {
    // Data bytes of every piece, joined in order.
    std::string text;
    // Everything the layer queued to send, gathered after each pull and once more after each read.
    std::string replies;
    // Kind of every event in arrival order; the event's text, if any, goes to lines.
    std::vector<Kind> events;
    std::vector<std::string> lines; // Status and Broken texts
    // Size of the biggest single piece seen, for checks that pieces keep to the room.
    std::size_t largestPiece = 0;
};

// Feeds the reads one after another and pulls each empty, as the
// connection does.
Outcome Drive(TelnetLayer& layer, const std::vector<std::string>& reads, std::size_t room = 32717) {
    Outcome o;
    for (const std::string& read : reads) {
        layer.Feed(read);
        // The guard allows at most 100000 pulls per read, so a layer that never empties fails the
        // test instead of hanging it.
        for (int guard = 0; layer.HasPending() && guard < 100000; ++guard) {
            TelnetPiece piece = layer.Pull(room);
            o.largestPiece = std::max(o.largestPiece, piece.data.size());
            o.text += piece.data;
            for (const TelnetEvent& e : piece.events) {
                o.events.push_back(e.kind);
                if (!e.text.empty())
                    o.lines.push_back(e.text);
            }
            o.replies += layer.TakeReplies();
        }
        // A read can queue replies without leaving anything pending, for example a bare WILL, so
        // replies are taken again after the pull loop.
        o.replies += layer.TakeReplies();
    }
    return o;
}

// One row of the stream table. caps is the set of terminal capabilities the layer is built with;
// all are off unless a row sets them.
struct StreamCase {
    const char* name;
    std::string stream;
    std::string text;
    std::string replies;
    std::vector<Kind> events;
    TerminalCaps caps = {};
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

// The server offers option 86 and starts it with an empty subnegotiation; the cases below expect
// the bytes after IAC SE to be read as zlib.
const std::string kStartCompression = Bytes{IAC, WILL, 86, IAC, SB, 86, IAC, SE};

std::string Mccp2Stream() {
    // Puts a command and a doubled IAC inside the compressed part. The expected "hi
    // there\xff!after" and DO 1 show that commands are parsed after inflation and that "after"
    // reads as plain text once the zlib stream ends.
    const std::string inner = Bytes{"hi ", IAC, WILL, 1, "there", IAC, IAC, "!"};
    return kStartCompression + Deflate(inner) + "after";
}

// A second start of compression inside the compressed text, which the end
// of the stream follows in the same piece of input.
std::string RestartInsideCompression() {
    // The second IAC SB 86 IAC SE lies inside the deflated bytes; the case expects it to vanish
    // from the text and to produce no second DO 86.
    return kStartCompression + Deflate(std::string(Bytes{"one ", IAC, SB, 86, IAC, SE, "two "})) +
           "three";
}

// Lines deflated one by one with a sync flush, as a server sends them, with
// the stream left open.
std::string SyncFlushed(const std::vector<std::string>& lines) {
    // Value-initialising the z_stream leaves zalloc, zfree and opaque null, which deflateInit
    // needs in order to use the default allocator.
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    std::string out;
    for (const std::string& line : lines) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(line.data()));
        z.avail_in = static_cast<uInt>(line.size());
        // Z_SYNC_FLUSH makes each line inflatable without the lines after it. The loop runs again
        // whenever deflate filled all 4096 bytes of buf, because more output may still be waiting.
        do {
            char buf[4096];
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, Z_SYNC_FLUSH);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    // No Z_FINISH call is ever made, so the output has no end-of-stream marker and the inflater
    // stays open.
    deflateEnd(&z);
    return out;
}

// Expected replies encode the negotiation rules. Refusals (DONT/WONT) are sent every time an offer
// is made. An accepted offer is answered once. WONT or DONT for an option that was never on gets
// nothing. The terminal-type cycle repeats its last name. Window size defaults to 80 by 24. With
// UTF-8 support the charset reply names the entry exactly as the server spelled it; without that
// support, or without such an entry, it sends a refusal.
const StreamCase kStreams[] = {
    {"plain text passes untouched", "hello\r\n\x1b[31mred\x1b[0m\r\n\x80\xfe",
     "hello\r\n\x1b[31mred\x1b[0m\r\n\x80\xfe", "", {}},
    {"IAC IAC is one data byte", Bytes{"a", IAC, IAC, "b"}, "a\xff" "b", "", {}},
    {"a 0xFF before a non-command byte stays text", Bytes{"a", IAC, "b"}, "a\xff" "b", "", {}},
    {"NOP and other bare commands are dropped", Bytes{"a", IAC, NOP, "b", IAC, 244, IAC, SE, "c"},
     "abc", "", {}},
    {"server echo hides input, its end shows it",
     Bytes{"Password: ", IAC, WILL, 1, "x", IAC, WONT, 1, "y"}, "Password: xy",
     Bytes{IAC, DO, 1, IAC, DONT, 1}, {Kind::HideInput, Kind::ShowInput}},
    {"go-ahead suppression accepted both ways", Bytes{IAC, WILL, 3, IAC, DO, 3},
     "", Bytes{IAC, DO, 3, IAC, WILL, 3}, {}},
    {"unknown offers refused each time they are made",
     Bytes{IAC, WILL, 91, IAC, WILL, 91, IAC, DO, 39, IAC, DO, 39, IAC, DO, 1},
     "", Bytes{IAC, DONT, 91, IAC, DONT, 91, IAC, WONT, 39, IAC, WONT, 39, IAC, WONT, 1}, {}},
    {"repeated accepted offer answered once", Bytes{IAC, WILL, 3, IAC, WILL, 3, IAC, WILL, 3},
     "", Bytes{IAC, DO, 3}, {}},
    {"WONT of an option never on is not answered", Bytes{IAC, WONT, 1, IAC, DONT, 24}, "", "", {}},
    {"terminal type cycle repeats its last name",
     Bytes{IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, SB, 24, 1, IAC, SE, IAC, SB, 24, 1, IAC, SE,
           IAC, SB, 24, 1, IAC, SE},
     "",
     Bytes{IAC, WILL, 24, IAC, SB, 24, 0, "TARN32", IAC, SE, IAC, SB, 24, 0, "ANSI", IAC, SE, IAC,
           SB, 24, 0, "MTTS 1", IAC, SE, IAC, SB, 24, 0, "MTTS 1", IAC, SE},
     {}},
    {"terminal type with every capability",
     Bytes{IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, SB, 24, 1, IAC, SE, IAC, SB, 24, 1, IAC, SE},
     "",
     Bytes{IAC, WILL, 24, IAC, SB, 24, 0, "TARN32", IAC, SE, IAC, SB, 24, 0, "XTERM-256COLOR",
           IAC, SE, IAC, SB, 24, 0, "MTTS 333", IAC, SE},
     {}, TerminalCaps{true, true, true, true, true}},
    {"terminal type asked before it was agreed gets nothing", Bytes{IAC, SB, 24, 1, IAC, SE}, "",
     "", {}},
    {"window size sent once agreed", Bytes{IAC, DO, 31}, "",
     Bytes{IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE}, {}},
    {"character set refused without UTF-8 support",
     Bytes{IAC, WILL, 42, IAC, SB, 42, 1, ";ISO-8859-1;UTF-8", IAC, SE}, "",
     Bytes{IAC, DO, 42, IAC, SB, 42, 3, IAC, SE}, {}},
    {"character set UTF-8 accepted in the server's spelling",
     Bytes{IAC, DO, 42, IAC, SB, 42, 1, " ISO-8859-1 utf-8", IAC, SE}, "",
     Bytes{IAC, WILL, 42, IAC, SB, 42, 2, "utf-8", IAC, SE}, {Kind::Charset},
     TerminalCaps{true, true, false, false, false}},
    {"character set UTF8 without a hyphen accepted as offered",
     Bytes{IAC, WILL, 42, IAC, SB, 42, 1, ";UTF8", IAC, SE}, "",
     Bytes{IAC, DO, 42, IAC, SB, 42, 2, "UTF8", IAC, SE}, {Kind::Charset},
     TerminalCaps{true, true, false, false, false}},
    {"character set: the first UTF-8 entry of the list is named",
     Bytes{IAC, DO, 42, IAC, SB, 42, 1, ";Utf8;UTF-8", IAC, SE}, "",
     Bytes{IAC, WILL, 42, IAC, SB, 42, 2, "Utf8", IAC, SE}, {Kind::Charset},
     TerminalCaps{true, true, false, false, false}},
    {"character set list without UTF-8 refused",
     Bytes{IAC, DO, 42, IAC, SB, 42, 1, "[TTABLE]", 1, ";UTF-16;LATIN1", IAC, SE}, "",
     Bytes{IAC, WILL, 42, IAC, SB, 42, 3, IAC, SE}, {},
     TerminalCaps{true, true, false, false, false}},
    {"go-ahead and end of record end prompts",
     Bytes{IAC, WILL, 25, "hp> ", IAC, GA, "\r\nmore", IAC, EOR, "x"}, "hp> \r\nmorex",
     Bytes{IAC, DO, 25}, {Kind::Prompt, Kind::Prompt}},
    {"client-side end of record refused", Bytes{IAC, DO, 25}, "", Bytes{IAC, WONT, 25}, {}},
    {"compressed text reads as plain", Mccp2Stream(), "hi there\xff!after",
     Bytes{IAC, DO, 86, IAC, DO, 1}, {Kind::HideInput}},
    {"a start of compression inside compressed text is ignored", RestartInsideCompression(),
     "one two three", Bytes{IAC, DO, 86}, {}},
    {"compression without agreement is ignored", Bytes{IAC, SB, 86, IAC, SE, "plain"}, "plain",
     "", {}},
    {"command inside a subnegotiation ends it",
     Bytes{IAC, DO, 24, IAC, SB, 24, 1, IAC, WILL, 3, "ok"}, "ok",
     Bytes{IAC, WILL, 24, IAC, DO, 3}, {}},
};

// Parameterised over kStreams; each case is one StreamCase.
class TelnetStreamTest : public ::testing::TestWithParam<StreamCase> {};

// The same stream, whole, byte by byte, and cut in two at every position,
// must give the same text, answers and events.
TEST_P(TelnetStreamTest, SameResultWhereverTheReadsAreCut) {
    // Every block below builds a fresh layer, so no option state carries over between the three
    // ways of reading.
    const StreamCase& c = GetParam();
    {
        TelnetLayer layer(c.caps);
        const Outcome whole = Drive(layer, {c.stream});
        EXPECT_EQ(Hex(whole.text), Hex(c.text));
        EXPECT_EQ(Hex(whole.replies), Hex(c.replies));
        EXPECT_EQ(whole.events, c.events);
    }
    {
        // One single-byte read per stream byte, which splits every IAC sequence and every zlib
        // block.
        std::vector<std::string> bytes;
        for (char ch : c.stream)
            bytes.emplace_back(1, ch);
        TelnetLayer layer(c.caps);
        const Outcome o = Drive(layer, bytes);
        EXPECT_EQ(Hex(o.text), Hex(c.text)) << "byte by byte";
        EXPECT_EQ(Hex(o.replies), Hex(c.replies)) << "byte by byte";
        EXPECT_EQ(o.events, c.events) << "byte by byte";
    }
    // Cuts run from 1 to size - 1. ASSERT stops at the first failing cut, so a failure names only
    // one position.
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut) {
        TelnetLayer layer(c.caps);
        const Outcome o = Drive(layer, {c.stream.substr(0, cut), c.stream.substr(cut)});
        ASSERT_EQ(Hex(o.text), Hex(c.text)) << "cut at " << cut;
        ASSERT_EQ(Hex(o.replies), Hex(c.replies)) << "cut at " << cut;
        ASSERT_EQ(o.events, c.events) << "cut at " << cut;
    }
}

// Runs SameResultWhereverTheReadsAreCut once for each row of kStreams.
INSTANTIATE_TEST_SUITE_P(Streams, TelnetStreamTest, ::testing::ValuesIn(kStreams));

TEST(TelnetLayer, ServerThatNeverSendsACommandIsNotTelnet) {
    TelnetLayer layer;
    // This read contains 0xFF only before a non-command byte, which the table shows passes through
    // as text, so the layer must not yet report telnet. The IAC NOP that follows is a real command
    // and flips it.
    Drive(layer, {Bytes{"caf\xe9 ", IAC, "x"}});
    EXPECT_FALSE(layer.SpeaksTelnet());
    Drive(layer, {Bytes{IAC, NOP}});
    EXPECT_TRUE(layer.SpeaksTelnet());
}

// Trace with a room of 4: "abcdef" gives "abcd", then "ef" together with the Prompt event that GA
// ends it with, then "ghi", after which nothing is pending.
TEST(TelnetLayer, PiecesKeepToTheRoomAndEndAtEvents) {
    TelnetLayer layer;
    layer.Feed(std::string(Bytes{"abcdef", IAC, GA, "ghi"}));
    TelnetPiece p = layer.Pull(4);
    EXPECT_EQ(p.data, "abcd");
    EXPECT_TRUE(p.events.empty());
    p = layer.Pull(4);
    EXPECT_EQ(p.data, "ef");
    EXPECT_EQ(p.events, (std::vector<TelnetEvent>{{Kind::Prompt, ""}}));
    p = layer.Pull(4);
    EXPECT_EQ(p.data, "ghi");
    EXPECT_FALSE(layer.HasPending());
}

TEST(TelnetLayer, EveryRefusalIsSentAndFlappingGetsNoReplyStorm) {
    TelnetLayer layer;
    std::string offers, flaps, refusals;
    // Each round offers 201 (refused), offers 3 (accepted) and sends a NOP. The expected replies
    // are therefore DONT 201 and DO 3 first, then DONT 201 alone for each of the remaining 9999
    // rounds.
    for (int i = 0; i < 10000; ++i) {
        offers += std::string(Bytes{IAC, WILL, 201, IAC, WILL, 3, IAC, NOP});
        refusals += std::string(Bytes{IAC, DONT, 201});
    }
    // An offer refused is refused again each time it is made; an offer
    // taken is not answered again while nothing changes.
    Outcome o = Drive(layer, {offers});
    EXPECT_EQ(Hex(o.replies.substr(0, 6)), Hex(Bytes{IAC, DONT, 201, IAC, DO, 3}));
    // Removing the single DO 3 at offset 3..5 leaves exactly the 10000 refusals.
    EXPECT_EQ(o.replies.substr(0, 3) + o.replies.substr(6), refusals);
    EXPECT_TRUE(o.text.empty());
    for (int i = 0; i < 1000; ++i)
        flaps += std::string(Bytes{IAC, WILL, 1, IAC, WONT, 1});
    o = Drive(layer, {flaps});
    // One answer per change of state, never more.
    EXPECT_EQ(o.replies.size(), 2000u * 3);
    EXPECT_FALSE(layer.ServerEchoes());
}

TEST(TelnetLayer, OverlongSubnegotiationIsDroppedAndToldOnce) {
    TelnetLayer layer;
    // Ten bytes more than the limit, in two copies with text between them. The test expects both
    // to be dropped and only one status line for the two.
    const std::string big(TelnetLayer::kMaxSubnegotiation + 10, 'x');
    const std::string sb = std::string(Bytes{IAC, DO, 24, IAC, SB, 24}) + big + std::string(Bytes{IAC, SE});
    // The second read is a TTYPE SEND on its own; a TARN32 reply shows the option was not disabled
    // by the dropped payloads.
    const Outcome o = Drive(layer, {sb + "one" + sb + "two", Bytes{IAC, SB, 24, 1, IAC, SE}});
    EXPECT_EQ(o.text, "onetwo");
    EXPECT_EQ(o.lines, std::vector<std::string>{
                           "%%% A telnet subnegotiation longer than 64 KiB was dropped.\n"});
    // The option still works after the overlong one.
    EXPECT_NE(o.replies.find("TARN32"), std::string::npos);
}

TEST(TelnetLayer, UnterminatedSubnegotiationSwallowsNoMoreThanItsBound) {
    TelnetLayer layer;
    // The subnegotiation has no IAC SE. The 40 reads of 32717 bytes that follow must give no text
    // beyond "before" and no replies.
    std::vector<std::string> reads{Bytes{"before", IAC, SB, 24}};
    for (int i = 0; i < 40; ++i)
        reads.push_back(std::string(32717, 'y'));
    const Outcome o = Drive(layer, reads);
    EXPECT_EQ(o.text, "before");
    EXPECT_TRUE(o.replies.empty());
}

TEST(TelnetLayer, WindowSizeIsSentAgainOnlyWhenItChanges) {
    TelnetLayer layer;
    // The option has not been agreed yet, so setting a size produces no bytes.
    EXPECT_TRUE(layer.SetWindowSize(100, 30).empty());
    // Once DO 31 arrives, the stored 100 by 30 is sent as two 16-bit big-endian numbers: 0 100, 0
    // 30.
    EXPECT_EQ(Hex(Drive(layer, {Bytes{IAC, DO, 31}}).replies),
              Hex(Bytes{IAC, WILL, 31, IAC, SB, 31, 0, 100, 0, 30, IAC, SE}));
    layer.SetWindowSize(100, 30);
    EXPECT_EQ(layer.TakeReplies(), "");
    // A byte of 255 in the numbers is doubled.
    layer.SetWindowSize(255, 511);
    EXPECT_EQ(Hex(layer.TakeReplies()),
              Hex(Bytes{IAC, SB, 31, 0, 255, 255, 1, 255, 255, IAC, SE}));
    // After DONT 31 the option is off, so later size changes are not sent.
    Drive(layer, {Bytes{IAC, DONT, 31}});
    layer.SetWindowSize(90, 20);
    EXPECT_EQ(layer.TakeReplies(), "");
}

TEST(TelnetLayer, DecompressionBombIsTakenInBoundedPieces) {
    const std::string plain(40 * 1024 * 1024, 'a');
    // 40 MiB of one repeated byte compresses to under 100 KiB; the ASSERT below checks this before
    // the test relies on it.
    const std::string stream = std::string(Bytes{IAC, WILL, 86, IAC, SB, 86, IAC, SE}) + Deflate(plain);
    ASSERT_LT(stream.size(), 100u * 1024);
    TelnetLayer layer;
    std::size_t total = 0, pulls = 0;
    // Reads of at most 32717 bytes, each pulled empty before the next; every piece must fit the
    // room, which bounds what one pull can hand out.
    for (std::size_t at = 0; at < stream.size(); at += 32717) {
        layer.Feed(std::string_view(stream).substr(at, 32717));
        while (layer.HasPending()) {
            const TelnetPiece piece = layer.Pull(32717);
            ASSERT_LE(piece.data.size(), 32717u);
            total += piece.data.size();
            ++pulls;
        }
    }
    EXPECT_EQ(total, plain.size());
    // 40 MiB / 32717 rounds down to 1281, so the data cannot arrive in fewer pulls than that.
    EXPECT_GE(pulls, plain.size() / 32717);
    // The zlib stream from Deflate is finished, so compression is expected to have ended with it.
    EXPECT_FALSE(layer.Compressing());
}

// A server that floods requests gets its answers a pull at a time, so the
// reader can stop pulling while the answers cannot be sent.
TEST(TelnetLayer, AFloodOfRequestsIsAnsweredABoundedPieceAPull) {
    // One DO 24 followed by 400000 TTYPE SEND requests, fed as a single read.
    std::string requests = Bytes{IAC, DO, 24};
    for (int i = 0; i < 400000; ++i)
        requests += std::string(Bytes{IAC, SB, 24, 1, IAC, SE});
    for (const bool compressed : {false, true}) {
        TelnetLayer layer;
        layer.Feed(compressed ? kStartCompression + Deflate(requests) : requests);
        std::size_t total = 0;
        while (layer.HasPending()) {
            layer.Pull(32717);
            const std::size_t answered = layer.TakeReplies().size();
            // Each pull may release at most kPullReplyBudget bytes of answers plus 64 bytes of
            // slack.
            ASSERT_LE(answered, TelnetLayer::kPullReplyBudget + 64) << "compressed " << compressed;
            total += answered;
        }
        // Every request is answered all the same, only over more pulls.
        EXPECT_GT(total, 400000u * 10) << "compressed " << compressed;
    }
}

// An option's news does not cut the text; any other event does, however
// much news came before or after it. A server may send news thousands of
// times in one read (an option toggled on and off), and where it ends the
// text must not depend on how much of it there was.
TEST(TelnetLayer, OnlyEventsOtherThanOptionNewsEndTheText) {
    // A reader for option 201 whose Read returns a result carrying a copy of the raw payload.
    struct Reader : TelnetOptionReader {
        unsigned char Option() const override { return 201; }
        Result Read(std::string_view payload) override { return {true, {}, {}, std::string(payload)}; }
    };
    // One on-off pair for option 201.
    const std::string toggle = Bytes{IAC, WILL, 201, IAC, WONT, 201};
    // Builds n subnegotiations for option 201, each with its index as payload.
    auto news = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += std::string(Bytes{IAC, SB, 201}) + std::to_string(i) + std::string(Bytes{IAC, SE});
        return out;
    };
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string prompt = Bytes{IAC, GA};
    struct Case {
        const char* name;
        std::string between; // between "before" and "after", with the option on
        std::vector<std::string> pieces;
    };
    // Without a prompt, "before" and "after" must form one piece however much news or toggling
    // lies between them. With a GA anywhere in between, they must form exactly two pieces.
    const Case cases[] = {
        {"one piece of news", news(1), {"beforeafter"}},
        {"thousands of pieces of news", news(5000), {"beforeafter"}},
        {"thousands of toggles", repeat(toggle, 5000) + std::string(Bytes{IAC, WILL, 201}),
         {"beforeafter"}},
        {"a prompt behind thousands of news", news(5000) + prompt, {"before", "after"}},
        {"a prompt between news", news(3) + prompt + news(3), {"before", "after"}},
        {"a prompt before thousands of toggles",
         prompt + repeat(toggle, 5000) + std::string(Bytes{IAC, WILL, 201}), {"before", "after"}},
    };
    for (const Case& c : cases) {
        TelnetLayer layer;
        layer.AddReader(std::make_shared<Reader>());
        // WILL 201 comes first, so the option is on before "before" and the news that follows.
        layer.Feed(std::string(Bytes{IAC, WILL, 201}) + "before" + c.between + "after");
        std::vector<std::string> pieces;
        for (int guard = 0; layer.HasPending() && guard < 1000; ++guard) {
            const TelnetPiece piece = layer.Pull(32717);
            if (!piece.data.empty())
                pieces.push_back(piece.data);
        }
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
}

// Three lines in one read, each flushed, then bytes that are no zlib at all:
// the lines are text, then the connection breaks, wherever the reads are cut.
TEST(TelnetLayer, TextInflatedBeforeTheDamageIsKept) {
    // Six 0xFF bytes follow the three flushed lines; they are not valid zlib, so inflation fails
    // only after the lines.
    const std::string stream = kStartCompression +
                               SyncFlushed({"one\r\n", "two\r\n", "three\r\n"}) +
                               std::string(6, '\xff');
    // A cut of 0 means the whole stream in one read.
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        TelnetLayer layer;
        const Outcome o = cut == 0 ? Drive(layer, {stream})
                                   : Drive(layer, {stream.substr(0, cut), stream.substr(cut)});
        ASSERT_EQ(o.text, "one\r\ntwo\r\nthree\r\n") << "cut at " << cut;
        ASSERT_EQ(o.events, std::vector<Kind>{Kind::Broken}) << "cut at " << cut;
        // rfind with position 0 equals 0 only when the last status line starts with this prefix.
        ASSERT_EQ(o.lines.back().rfind("%%% The server's compressed text is damaged (", 0), 0u);
        ASSERT_TRUE(layer.Broken());
    }
}

TEST(TelnetLayer, DamagedCompressedTextBreaksTheConnectionOnce) {
    TelnetLayer layer;
    std::string damaged = Deflate("some text that is long enough to damage in the middle");
    // Flips bits in the middle of the stream and overwrites its third byte, so inflate is expected
    // to fail.
    damaged[damaged.size() / 2] ^= 0x55;
    damaged[2] = '\xff';
    const Outcome o =
        Drive(layer, {std::string(Bytes{"ok ", IAC, WILL, 86, IAC, SB, 86, IAC, SE}) + damaged, "later"});
    EXPECT_EQ(o.text.substr(0, 3), "ok ");
    EXPECT_EQ(o.text.find("later"), std::string::npos);
    ASSERT_EQ(std::count(o.events.begin(), o.events.end(), Kind::Broken), 1);
    EXPECT_EQ(o.lines.back().rfind("%%% The server's compressed text is damaged (", 0), 0u);
    EXPECT_TRUE(layer.Broken());
    EXPECT_FALSE(layer.HasPending());
}

TEST(TelnetLayer, DiagnosticsNameEachCommandInBothDirections) {
    TelnetLayer layer;
    // With this on, each command received (<<) and sent (>>) becomes a status line. Known options
    // are shown by name and unknown ones by number, as 123 shows.
    layer.SetShowNegotiation(true);
    const Outcome o = Drive(layer, {Bytes{IAC, WILL, 1, IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC,
                                        WILL, 123, IAC, GA}});
    EXPECT_EQ(o.lines, (std::vector<std::string>{
                           "%%% << IAC WILL ECHO\n",
                           "%%% >> IAC DO ECHO\n",
                           "%%% << IAC DO TTYPE\n",
                           "%%% >> IAC WILL TTYPE\n",
                           "%%% << IAC SB TTYPE SEND IAC SE\n",
                           "%%% >> IAC SB TTYPE IS \"TARN32\" IAC SE\n",
                           "%%% << IAC WILL 123\n",
                           "%%% >> IAC DONT 123\n",
                           "%%% << IAC GA\n",
                       }));
}

TEST(TelnetCodes, DescribeNamesPayloads) {
    // The NAWS payload is printed as decimal bytes.
    EXPECT_EQ(Telnet::Describe(std::string(Bytes{IAC, SB, 31, 0, 80, 0, 24, IAC, SE})),
              "IAC SB NAWS 0 80 0 24 IAC SE");
    // The CHARSET payload after its subcommand is printed as quoted text.
    EXPECT_EQ(Telnet::Describe(std::string(Bytes{IAC, SB, 42, 1, ";UTF-8", IAC, SE})),
              "IAC SB CHARSET REQUEST \";UTF-8\" IAC SE");
    // A doubled IAC inside the payload is shown as the single value 255.
    EXPECT_EQ(Telnet::Describe(std::string(Bytes{IAC, SB, 31, 0, IAC, IAC, 0, 1, IAC, SE})),
              "IAC SB NAWS 0 255 0 1 IAC SE");
    // An unknown command byte is shown by its number.
    EXPECT_EQ(Telnet::Describe(std::string(Bytes{IAC, 200})), "IAC 200");
}

// RFC 1143's own cases where this end asks first.
TEST(TelnetOptions, RequestsFollowTheQMethod) {
    std::string sent;
    // The first callback accepts every option; the second records each verb and option byte sent
    // into sent.
    TelnetOptions q({[](TelnetOptions::Side, unsigned char) { return true; },
                     [&](unsigned char verb, unsigned char option) {
                         sent += static_cast<char>(verb);
                         sent += static_cast<char>(option);
                     }});
    using S = TelnetOptions::State;
    using Side = TelnetOptions::Side;
    // Yes, then no, then yes again while the first DO is unanswered: only one DO goes out, and the
    // WILL brings the state to Yes.
    q.Request(Side::Him, 5, true);
    EXPECT_EQ(q.StateOf(Side::Him, 5), S::WantYes);
    q.Request(Side::Him, 5, false); // queued behind the awaited answer
    q.Request(Side::Him, 5, true);  // and taken back
    EXPECT_TRUE(q.Receive(WILL, 5));
    EXPECT_EQ(q.StateOf(Side::Him, 5), S::Yes);
    EXPECT_EQ(Hex(sent), Hex(Bytes{DO, 5}));

    sent.clear();
    // The no is still awaiting its answer when yes is asked; the WONT answer makes the layer send
    // DO and wait in WantYes.
    q.Request(Side::Him, 5, false);
    q.Request(Side::Him, 5, true); // wants it back once the "no" is answered
    EXPECT_TRUE(q.Receive(WONT, 5));
    EXPECT_EQ(q.StateOf(Side::Him, 5), S::WantYes);
    EXPECT_TRUE(q.Receive(WILL, 5));
    EXPECT_EQ(q.StateOf(Side::Him, 5), S::Yes);
    EXPECT_EQ(Hex(sent), Hex(Bytes{DONT, 5, DO, 5}));

    sent.clear();
    // The same pattern on our side: WILL 7 is queued to be taken back, so DO 7 triggers WONT 7 and
    // the state waits in WantNo until DONT 7 arrives.
    q.Request(Side::Us, 7, true);
    q.Request(Side::Us, 7, false);
    EXPECT_TRUE(q.Receive(DO, 7));
    EXPECT_EQ(q.StateOf(Side::Us, 7), S::WantNo);
    EXPECT_TRUE(q.Receive(DONT, 7));
    EXPECT_EQ(q.StateOf(Side::Us, 7), S::No);
    EXPECT_EQ(Hex(sent), Hex(Bytes{WILL, 7, WONT, 7}));
    // A refusal while asking ends the wish without an answer.
    sent.clear();
    q.Request(Side::Us, 8, true);
    EXPECT_TRUE(q.Receive(DONT, 8));
    EXPECT_EQ(q.StateOf(Side::Us, 8), S::No);
    EXPECT_EQ(Hex(sent), Hex(Bytes{WILL, 8}));
}

TEST(TelnetLineEncoder, EndsLinesInCrLfBareCrInCrNulAndDoublesIac) {
    struct Case {
        std::vector<std::string> texts;
        std::string wire;
    };
    const Case cases[] = {
        {{"look\n"}, "look\r\n"},
        {{"\n"}, "\r\n"},
        {{"connect hero\r\nsecret\n"}, "connect hero\r\nsecret\r\n"},
        {{"say \xff\xfe\n"}, "say \xff\xff\xfe\r\n"},
        {{"a\r", "\nb\n"}, "a\r\nb\r\n"},
        {{"north\nnorth\n\n"}, "north\r\nnorth\r\n\r\n"},
        {{"no line end"}, "no line end"},
        // A carriage return without a line feed is followed by a NUL.
        {{"a\rb\n"}, std::string("a\r\0b\r\n", 6)},
        {{"a\r", "b\n"}, std::string("a\r\0b\r\n", 6)},
        {{"\r\r\n"}, std::string("\r\0\r\n", 4)},
        {{"one\rtwo\r"}, std::string("one\r\0two\r", 9)},
    };
    for (const Case& c : cases) {
        // A fresh encoder per case, because a CR at the end of one Encode call is settled by the
        // next call: "\n" makes CR LF, anything else makes CR NUL. A CR at the very end stays
        // bare.
        TelnetLineEncoder encoder;
        std::string wire;
        for (const std::string& t : c.texts)
            wire += encoder.Encode(t);
        EXPECT_EQ(Hex(wire), Hex(c.wire)) << c.texts.front();
    }
}

TEST(TelnetLayer, MttsBitsAdvertiseOnlyWhatIsOn) {
    // With every capability off the value is 1; the other two lines pin the exact values for two
    // mixes of flags.
    EXPECT_EQ(MttsBits(TerminalCaps{}), 1);
    EXPECT_EQ(MttsBits(TerminalCaps{true, false, false, false, true}), 65);
    EXPECT_EQ(MttsBits(TerminalCaps{true, true, true, true, false}), 269);
}

} // namespace
