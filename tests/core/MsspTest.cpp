/*
 * Checks MSSP handling at three levels: the payload parser `ParseMssp`, the `MsspReader` that
 * keeps the variables and picks a TLS port, and the path through `TelnetLayer` as a connection
 * reads it. Payloads are built from marker bytes by the `Var`/`Val` helpers. The `Session` struct
 * feeds bytes into the layer and drains its pending pieces, collecting the text, events and
 * replies the layer produced. The last test renders a `LinkSummary` and a reader into the lines
 * shown to the player.
 */
#include "connection/Mssp.h"
#include "connection/ServerInfo.h"
#include "connection/TelnetLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// `VAR` and `VAL` are the markers that open a name and a value inside an MSSP payload; the strings
// are the telnet command bytes the layer tests put on the wire around it.
constexpr char VAR = 1, VAL = 2;
const std::string IAC = "\xFF", WILL = "\xFB", DO = "\xFD", SB = "\xFA", SE = "\xF0", MSSP = "\x46";

// Each helper puts one marker before its text, so `Val("")` is a lone marker that the parser keeps
// as an empty value, as the "several values" case expects.
std::string Var(const std::string& name) {
    return std::string(1, VAR) + name;
}
std::string Val(const std::string& value) {
    return std::string(1, VAL) + value;
}

using Vars = std::vector<MsspVariable>;

// Each case gives a raw payload, the merged variables expected, and a fragment of the problem
// text. Bad input is dropped and reported while the rest is still parsed.
TEST(MsspParse, Table) {
    struct Case {
        const char* what;
        std::string payload;
        Vars variables;
        std::string problem; // a part of it; empty: none
    };
    const std::vector<Case> cases = {
        {"name and players",
         Var("NAME") + Val("Dune") + Var("PLAYERS") + Val("52"),
         {{"NAME", {"Dune"}}, {"PLAYERS", {"52"}}},
         ""},
        {"several values",
         Var("PORT") + Val("23") + Val("4000") + Val(""),
         {{"PORT", {"23", "4000", ""}}},
         ""},
        {"a variable without a value",
         Var("CRAWL DELAY") + Var("NAME") + Val("x"),
         {{"CRAWL DELAY", {}}, {"NAME", {"x"}}},
         ""},
        {"a name said twice adds its values",
         Var("PORT") + Val("23") + Var("PORT") + Val("24"),
         {{"PORT", {"23", "24"}}},
         ""},
        {"names merge without regard to case, as they are looked up",
         Var("TLS") + Val("0") + Var("tls") + Val("4001"),
         {{"TLS", {"0", "4001"}}},
         ""},
        {"bytes before the first variable",
         "junk" + Val("x") + Var("NAME") + Val("Dune"),
         {{"NAME", {"Dune"}}},
         "data before the first variable"},
        {"a nameless variable and its values",
         Var("") + Val("lost") + Var("UPTIME") + Val("1"),
         {{"UPTIME", {"1"}}},
         "a variable without a name"},
        {"NUL bytes dropped",
         Var(std::string("NA\0ME", 5)) + Val(std::string("D\0une", 5)),
         {{"NAME", {"Dune"}}},
         "NUL bytes"},
        {"empty", "", {}, ""},
        {"8-bit text kept as bytes", Var("NAME") + Val("Caf\xE9"), {{"NAME", {"Caf\xE9"}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A problem is matched as a substring, so a case pins its cause without fixing the full
        // wording of the message.
        const MsspParse got = ParseMssp(c.payload);
        EXPECT_EQ(got.variables, c.variables);
        if (c.problem.empty())
            EXPECT_EQ(got.problem, "");
        else
            EXPECT_NE(got.problem.find(c.problem), std::string::npos) << got.problem;
    }
}

// With `kMaxVariables` plus 10 variables, exactly `kMaxVariables` are kept and the problem names
// the limit.
TEST(MsspParse, LimitsDropTheRestAndSaySo) {
    std::string many;
    for (std::size_t i = 0; i < Mssp::kMaxVariables + 10; ++i)
        many += Var("V" + std::to_string(i)) + Val("1");
    MsspParse got = ParseMssp(many);
    EXPECT_EQ(got.variables.size(), Mssp::kMaxVariables);
    EXPECT_NE(got.problem.find("more than 512 variables"), std::string::npos);

    // `PORT` gets `kMaxValues` plus 3 values, then `NAME` follows. Only `PORT`'s extra values are
    // dropped: `NAME` is still read, so hitting the values cap does not end the parse.
    std::string values = Var("PORT");
    for (std::size_t i = 0; i < Mssp::kMaxValues + 3; ++i)
        values += Val(std::to_string(i));
    values += Var("NAME") + Val("after");
    got = ParseMssp(values);
    ASSERT_EQ(got.variables.size(), 2u);
    EXPECT_EQ(got.variables[0].values.size(), Mssp::kMaxValues);
    EXPECT_EQ(got.variables[1].values, std::vector<std::string>{"after"});
    EXPECT_NE(got.problem.find("values for PORT"), std::string::npos);
}

// `TlsPort` takes the first usable number from `TLS`, then from `SSL`, looked up without regard to
// case. `" 6790 "` shows that spaces around a number are allowed. `"1"` and `"0"` are refused as
// ports, and so are `"-1"`, `"4001x"` and `"99999"`, the last being above the 16-bit range.
TEST(MsspReader, TlsPortFromTlsOrSsl) {
    struct Case {
        const char* what;
        std::string payload;
        std::optional<std::uint16_t> port;
    };
    const std::vector<Case> cases = {
        {"TLS port", Var("TLS") + Val("4001"), 4001},
        {"SSL port", Var("ssl") + Val(" 6790 "), 6790},
        {"TLS before SSL", Var("SSL") + Val("5000") + Var("TLS") + Val("5001"), 5001},
        {"yes and no are no ports", Var("TLS") + Val("1") + Var("SSL") + Val("0"), std::nullopt},
        {"not a number", Var("TLS") + Val("-1") + Val("4001x") + Val("99999"), std::nullopt},
        {"the plain port is not a TLS port", Var("SSL") + Val("4000") + Val("4443"), 4443},
        {"none", Var("NAME") + Val("x"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MsspReader reader;
        reader.Read(c.payload);
        // The plain port 4000 is passed in, so in the "plain port" case `4000` is skipped and
        // `4443` returned.
        EXPECT_EQ(reader.TlsPort(4000), c.port);
    }
}

// Through the telnet layer, as a connection reads it.
struct Session {
    // The reader is shared with the layer, so the test can look at what the layer handed it.
    std::shared_ptr<MsspReader> mssp = std::make_shared<MsspReader>();
    TelnetLayer layer;
    std::string text, replies;
    std::vector<TelnetEvent> events;

    Session() { layer.AddReader(mssp); }
    void read(const std::string& bytes) {
        layer.Feed(bytes);
        // Pulls until nothing is pending, adding any replies after each piece. The guard caps the
        // loop at 1000 pulls so a layer that never empties cannot hang the test.
        for (int guard = 0; layer.HasPending() && guard < 1000; ++guard) {
            TelnetPiece piece = layer.Pull(32717);
            text += piece.data;
            events.insert(events.end(), piece.events.begin(), piece.events.end());
            replies += layer.TakeReplies();
        }
    }
    // Counts only `OptionData` events for the MSSP option; the bool comparison adds 0 or 1 per
    // event.
    int optionEvents() const {
        int n = 0;
        for (const TelnetEvent& e : events)
            n += e.kind == TelnetEvent::Kind::OptionData && e.option == Mssp::Option;
        return n;
    }
};

// The server offers MSSP, sends text, then a subnegotiation with two variables, then more text.
// Every split point must yield the text without telnet bytes, exactly one `DO` reply, and one
// option event, so partial commands are held over between `Feed` calls.
TEST(MsspThroughTheLayer, AcceptedAndReadAcrossSplitReads) {
    const std::string wire = IAC + WILL + MSSP + "Welcome\r\n" + IAC + SB + MSSP + Var("NAME") +
                             Val("Dune") + Var("PORT") + Val("6789") + Val("6790") + IAC + SE +
                             "tail";
    // Cut at every byte: the same text, one DO, and the variables once.
    for (std::size_t cut = 1; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        Session s;
        s.read(wire.substr(0, cut));
        s.read(wire.substr(cut));
        EXPECT_EQ(s.text, "Welcome\r\ntail");
        EXPECT_EQ(s.replies, IAC + DO + MSSP);
        EXPECT_EQ(s.optionEvents(), 1);
        EXPECT_EQ(s.mssp->Variables(), (Vars{{"NAME", {"Dune"}}, {"PORT", {"6789", "6790"}}}));
    }
}

// A subnegotiation for an option that was never offered with `WILL` reaches neither the reader nor
// the events.
TEST(MsspThroughTheLayer, DataOfAnOptionNotAgreedIsIgnored) {
    Session s;
    s.read(IAC + SB + MSSP + Var("NAME") + Val("Dune") + IAC + SE);
    EXPECT_FALSE(s.mssp->HasData());
    EXPECT_EQ(s.optionEvents(), 0);
}

// The doubled `IAC` inside a value must come out as a single byte. The leading `"x"` makes the
// payload malformed: the quiet session still stores `NAME` and raises no `Status` event, while the
// session showing negotiation gets the diagnostic text.
TEST(MsspThroughTheLayer, AnIacInAValueArrivesOnceAndBadDataIsADiagnostic) {
    Session quiet;
    quiet.read(IAC + WILL + MSSP + IAC + SB + MSSP + "x" + Var("NAME") +
               Val("a" + IAC + IAC + "b") + IAC + SE);
    EXPECT_EQ(quiet.mssp->Find("name")->values, std::vector<std::string>{"a\xFF"
                                                                         "b"});
    for (const TelnetEvent& e : quiet.events)
        EXPECT_NE(e.kind, TelnetEvent::Kind::Status) << e.text;

    Session shown;
    shown.layer.SetShowNegotiation(true);
    shown.read(IAC + WILL + MSSP + IAC + SB + MSSP + "x" + Var("NAME") + Val("a") + IAC + SE);
    bool told = false;
    for (const TelnetEvent& e : shown.events)
        told = told || e.text.find("MSSP data was malformed (data before the first variable)") !=
                           std::string::npos;
    EXPECT_TRUE(told);
}

// Two identical subnegotiations give one event. A changed one gives a second event and replaces
// the stored values, so `PLAYERS` holds only `"6"` rather than both values.
TEST(MsspThroughTheLayer, TheSameDataAgainIsNoNews) {
    Session s;
    const std::string data = IAC + SB + MSSP + Var("PLAYERS") + Val("5") + IAC + SE;
    s.read(IAC + WILL + MSSP + data + data);
    EXPECT_EQ(s.optionEvents(), 1);
    s.read(IAC + SB + MSSP + Var("PLAYERS") + Val("6") + IAC + SE);
    EXPECT_EQ(s.optionEvents(), 2);
    EXPECT_EQ(s.mssp->Find("PLAYERS")->values, std::vector<std::string>{"6"});
}

// Without a connection, encryption or MSSP data the lines say so. `LinkSummary{}` reports not
// connected.
TEST(ServerInfo, LinesForThePlayer) {
    MsspReader none;
    LinkSummary plain;
    plain.connected = true;
    EXPECT_EQ(ServerInfoLines(plain, none),
              (std::vector<std::string>{"Connection: plain, not encrypted",
                                        "The server has not said anything about itself (MSSP)."}));

    MsspReader mssp;
    // The value carries an 8-bit byte and a control byte. The expected line shows the control byte
    // turned into a space while the bracket text after it stays. Several values join with `", "`.
    mssp.Read(Var("NAME") + Val("Caf\xE9\x1B[31m") + Var("PORT") + Val("23") + Val("4000"));
    LinkSummary secure;
    secure.connected = secure.secure = true;
    secure.protocol = "TLS 1.3";
    secure.cipher = "TLS_AES_256_GCM_SHA384";
    secure.subject = "CN=dune.example";
    secure.issuer = "CN=dune.example";
    secure.validUntil = "2027-01-01 00:00 UTC";
    secure.fingerprint = "AB:CD";
    secure.trustedByPlayer = true;
    EXPECT_EQ(ServerInfoLines(secure, mssp),
              (std::vector<std::string>{
                  "Connection: secure, TLS 1.3, TLS_AES_256_GCM_SHA384",
                  "Certificate: CN=dune.example, issued by CN=dune.example, valid until "
                  "2027-01-01 00:00 UTC, trusted by you",
                  "Certificate fingerprint (SHA-256): AB:CD",
                  // Control characters do not reach the dialog; 8-bit text
                  // shows as Windows-1252.
                  "What the server says about itself", "    NAME: Caf\xC3\xA9 [31m",
                  "    PORT: 23, 4000"}));
    EXPECT_EQ(ServerInfoLines(LinkSummary{}, none)[0], "Connection: not connected");
}

} // namespace
