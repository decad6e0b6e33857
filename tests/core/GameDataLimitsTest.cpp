/*
 * Tests the bounds GameData keeps on data arriving by GMCP and MSDP: keys per object, string
 * length, total bytes, node count and depth, and that each warning status is given once. Link
 * wires one GameData to a GMCP reader and an MSDP reader on a TelnetLayer, agrees to both options,
 * and feeds raw telnet bytes, collecting every event and the warning statuses. ExpectBounded
 * recounts the tree and raw messages and checks them against the counters GameData keeps, and
 * against the bounds. Other tests call ReadGameJson, GaugesOf, GameData::Merge and the readers
 * directly.
 */
#include "connection/TelnetLayer.h"
#include "gamedata/GameData.h"
#include "gamedata/GameJsonReader.h"
#include "gamedata/GameSummary.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", SB = "\xFA", SE = "\xF0",
                  GMCP = "\xC9", MSDP = "\x45";

// Wraps a payload in a telnet subnegotiation, doubling each 0xFF byte so it is not read as IAC.
std::string Sb(const std::string& option, const std::string& payload) {
    std::string escaped;
    for (char c : payload) {
        escaped += c;
        if (c == '\xFF')
            escaped += c;
    }
    return IAC + SB + option + escaped + IAC + SE;
}

// Builds a one-byte string from a code; the MSDP blocks below use 1 before a variable name and 2
// before its value.
std::string M(int code) {
    return std::string(1, static_cast<char>(code));
}

// What the tree should count: every text of values and keys, and the kept
// messages with their names.
std::size_t TextBytes(const GameJson& v) {
    // The recount: a string counts its length, an object its keys' lengths plus its values, an
    // array its elements; numbers and other scalars count 0.
    if (v.is_string())
        return v.get_ref<const std::string&>().size();
    std::size_t n = 0;
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            n += it.key().size() + TextBytes(*it);
    else if (v.is_array())
        for (const auto& c : v)
            n += TextBytes(c);
    return n;
}

// Scalars have depth 0 and each array or object level adds one, so "[[1]]" has depth 2.
std::size_t Depth(const GameJson& v) {
    std::size_t d = 0;
    if (v.is_structured())
        for (const auto& c : v)
            d = std::max(d, Depth(c));
    return v.is_structured() ? d + 1 : 0;
}

struct Link {
    // Shared so both readers write into the one tree the checks read.
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    std::shared_ptr<GmcpReader> gmcp = std::make_shared<GmcpReader>(data, "9.9");
    TelnetLayer layer;
    std::vector<std::string> statuses;
    std::vector<TelnetEvent> events;

    Link() {
        layer.AddReader(gmcp);
        layer.AddReader(std::make_shared<MsdpReader>(data));
        // Negotiation is shown as status lines, so Feed skips those starting "%%% <<" or "%%% >>"
        // and keeps only the other statuses, such as the limit warnings.
        layer.SetShowNegotiation(true);
        Feed(IAC + WILL + GMCP + IAC + WILL + MSDP);
        // Drains the replies to the two WILLs so a test's TakeReplies sees only its own.
        layer.TakeReplies();
    }
    void Feed(const std::string& bytes) {
        layer.Feed(bytes);
        while (layer.HasPending()) {
            // A large bound lets each Pull take much at once; the loop runs until nothing is
            // pending.
            TelnetPiece p = layer.Pull(1 << 20);
            for (const TelnetEvent& e : p.events) {
                events.push_back(e);
                if (e.kind == TelnetEvent::Kind::Status && !e.text.starts_with("%%% <<") &&
                    !e.text.starts_with("%%% >>"))
                    statuses.push_back(e.text);
            }
        }
    }
    // Counts every occurrence of part in every kept status, including several in one line.
    std::size_t Said(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& s : statuses)
            for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1))
                ++n;
        return n;
    }
    // The counts the tree keeps agree with what it holds, and stay bounded.
    void ExpectBounded(const char* what) const {
        const GameJson& tree = data->Tree();
        // The node counter must match a recount, so a merge that skips or cuts data has to keep
        // the counter in step.
        EXPECT_EQ(data->Nodes(), GameJsonNodes(tree)) << what;
        std::size_t raw = 0;
        for (const auto& [name, text] : data->RawMessages())
            raw += name.size() + text.size();
        // The byte counter covers the tree's text and each raw message's name and text.
        EXPECT_EQ(data->Bytes(), TextBytes(tree) + raw) << what;
        EXPECT_LE(data->Nodes(), GameData::kMaxNodes) << what;
        EXPECT_LE(data->Bytes(), GameData::kMaxBytes) << what;
        EXPECT_LE(Depth(tree), GameData::kMaxDepth) << what;
    }
};

// Builds {"k0":0,"k1":1,...}; the comma goes only before the second and later keys.
std::string ManyKeys(int count, const std::string& prefix = "k") {
    std::string json = "{";
    for (int k = 0; k < count; ++k)
        json += (k ? ",\"" : "\"") + prefix + std::to_string(k) + "\":" + std::to_string(k);
    return json + "}";
}

TEST(GameDataLimits, OneHugeObjectKeepsItsFirstKeys) {
    Link link;
    const std::string huge = "Huge.Object " + ManyKeys(5000);
    // The message must fit under the message bound, so any cut seen comes from the key bound.
    ASSERT_LE(huge.size(), Gmcp::kMaxMessage);
    link.Feed(Sb(GMCP, huge));
    const GameJson* object = link.data->Find("Huge.Object");
    ASSERT_NE(object, nullptr);
    // Only kMaxKeys keys are kept, the first ones in arrival order: k999 is there and k1000 is
    // not.
    EXPECT_EQ(object->size(), GameData::kMaxKeys);
    EXPECT_EQ(link.data->ScalarText("Huge.Object.k999"), "999");
    EXPECT_EQ(link.data->Find("Huge.Object.k1000"), nullptr);
    // Small messages into the full package still change what it holds, and
    // add nothing new.
    for (int i = 0; i < 50; ++i)
        link.Feed(Sb(GMCP, "Huge.Object {\"k5\":" + std::to_string(i) + ",\"new" +
                               std::to_string(i) + "\":1}"));
    // The held key k5 takes each new value, ending at 49, while each new key is refused and the
    // size stays at kMaxKeys.
    EXPECT_EQ(link.data->ScalarText("Huge.Object.k5"), "49");
    EXPECT_EQ(link.data->Find("Huge.Object")->size(), GameData::kMaxKeys);
    // The warning is given once, though 50 more messages met the bound.
    EXPECT_EQ(link.Said("more than 1000 keys"), 1u);
    link.ExpectBounded("huge object");
}

TEST(GameDataLimits, MsdpBlocksMergeAsOneObjectWithinTheKeyBound) {
    Link link;
    std::string block;
    for (int i = 0; i < 7000; ++i)
        block += M(1) + "V" + std::to_string(i) + M(2) + "1";
    // Held under 64 KiB, the block is one message; 7000 variables go past the key bound.
    ASSERT_LE(block.size(), 64u * 1024);
    link.Feed(Sb(MSDP, block));
    link.Feed(Sb(MSDP, M(1) + "V3" + M(2) + "changed" + M(1) + "HEALTH" + M(2) + "5"));
    const GameJson* msdp = link.data->Find("MSDP");
    ASSERT_NE(msdp, nullptr);
    EXPECT_LE(msdp->size(), GameData::kMaxKeys);
    // The second block merges into the same "MSDP" object, so the held V3 still changes.
    EXPECT_EQ(link.data->ScalarText("MSDP.V3"), "changed");
    EXPECT_EQ(link.Said("more than 1000 variables"), 1u);
    link.ExpectBounded("MSDP blocks");
}

TEST(GameDataLimits, LongTextsAreCutAndTheBudgetHolds) {
    Link link;
    const std::string text(60 * 1024, 'x');
    // As many messages as the node bound would let in, each with a long text.
    for (int i = 0; i < 1200; ++i)
        link.Feed(Sb(GMCP, "Big.S" + std::to_string(i) + " {\"s\":\"" + text + "\"}"));
    // Each long text is cut to kMaxString in the tree and to kMaxRawText in the raw message.
    EXPECT_EQ(link.data->ScalarText("Big.S0.s")->size(), GameData::kMaxString);
    EXPECT_EQ(link.data->RawMessages()[0].second.size(), GameData::kMaxRawText);
    EXPECT_EQ(link.Said("longer than 8 KiB"), 1u);
    EXPECT_EQ(link.Said("8 MiB of text"), 1u);
    link.ExpectBounded("long texts");
    // What is held still changes.
    link.Feed(Sb(GMCP, R"(Big.S0 {"s":"short"})"));
    // After every bound has been hit, a change to a held value still goes through.
    EXPECT_EQ(link.data->ScalarText("Big.S0.s"), "short");
    link.ExpectBounded("after a change");
}

// Name parts and JSON nesting count together against the depth bound: 60 parts and 4 levels make
// 64 and are kept, 60 parts and 5 levels make 65 and the whole message is dropped.
TEST(GameDataLimits, NameAndNestingShareTheDepthBound) {
    struct Case {
        const char* what;
        std::string payload;
        bool kept;
    };
    std::string dotted = "a";
    for (int i = 0; i < 3000; ++i)
        dotted += ".a";
    std::string sixtyParts = "a";
    for (int i = 1; i < 60; ++i)
        sixtyParts += ".a";
    const std::vector<Case> cases = {
        {"a name of 3001 parts", dotted + " 1", false},
        {"60 parts and 4 levels", sixtyParts + " [[[[1]]]]", true},
        {"60 parts and 5 levels", sixtyParts + " [[[[[1]]]]]", false},
    };
    for (const Case& c : cases) {
        Link link;
        link.Feed(Sb(GMCP, c.payload));
        // A dropped message leaves GameData empty.
        EXPECT_EQ(!link.data->Empty(), c.kept) << c.what;
        EXPECT_EQ(link.Said("deeper than 64 levels"), c.kept ? 0u : 1u) << c.what;
        link.ExpectBounded(c.what);
    }
}

TEST(GameDataLimits, ReadingJsonKeepsOrderDuplicatesAndBounds) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
        std::string dumped; // of the value read, when valid
        bool cutKeys;
        bool cutText;
    };
    // Five bytes over kMaxString, so the read must cut and set cutText.
    const std::string longText(GameData::kMaxString + 5, 'y');
    // A two-byte character across the cut: it goes whole.
    const std::string acrossCut = std::string(GameData::kMaxString - 1, 'z') + "\xC3\xA9";
    // A duplicate key keeps its first place but takes its last value, so "b" stays first with 3. A
    // number past double range makes the whole read invalid. A two-byte character straddling the
    // cut is left out whole, leaving kMaxString - 1 bytes.
    const std::vector<Case> cases = {
        {"order and duplicates", R"({"b":1,"a":{"x":[1,{"y":2}]},"b":3})", true,
         R"({"b":3,"a":{"x":[1,{"y":2}]}})", false, false},
        {"a scalar", "42", true, "42", false, false},
        {"not JSON", R"({"a":)", false, "", false, false},
        {"a number past double", "[1e999]", false, "", false, false},
        {"a long text", "[\"" + longText + "\"]", true,
         "[\"" + std::string(GameData::kMaxString, 'y') + "\"]", false, true},
        {"a character across the cut", "[\"" + acrossCut + "\"]", true,
         "[\"" + std::string(GameData::kMaxString - 1, 'z') + "\"]", false, true},
    };
    for (const Case& c : cases) {
        const GameJsonRead read = ReadGameJson(c.text);
        EXPECT_EQ(read.valid, c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(read.value.dump(), c.dumped) << c.what;
        }
        EXPECT_EQ(read.cutKeys, c.cutKeys) << c.what;
        EXPECT_EQ(read.cutText, c.cutText) << c.what;
    }
    // An object past the key bound keeps its first keys; a value under a
    // dropped key is skipped whole, however deep, and a key it holds already
    // still changes.
    std::string full = ManyKeys(static_cast<int>(GameData::kMaxKeys) - 1);
    // Inserted just after the opening brace, so "deep" is the first key.
    full.insert(1, "\"deep\":[[{\"a\":1}]],");
    // Removes the closing brace so more keys can be appended.
    full.pop_back();
    full += R"(,"z":[[{"q":1}]],"k5":"again","k6":[1]})";
    const GameJsonRead past = ReadGameJson(full);
    EXPECT_TRUE(past.valid);
    EXPECT_TRUE(past.cutKeys);
    EXPECT_EQ(past.value.size(), GameData::kMaxKeys);
    EXPECT_EQ(past.value["deep"].dump(), R"([[{"a":1}]])");
    EXPECT_FALSE(past.value.contains("z"));
    EXPECT_EQ(past.value["k5"], "again");
    EXPECT_EQ(past.value["k6"].dump(), "[1]");
    EXPECT_EQ(past.value.begin().key(), "deep");
}

TEST(GameDataLimits, GaugesAreFewAndLargeNumbersScale) {
    GameData data;
    // Thousands of numeric keys, each with its maximum.
    std::string json = "{";
    // 499 pairs of a numeric key and its "max" partner.
    for (int k = 0; k < 499; ++k)
        json += (k ? ",\"" : "\"") + std::to_string(k) + "\":1,\"max" + std::to_string(k) + "\":2";
    data.Merge("Char.Vitals", GameJson::parse(json + "}"));
    const std::vector<Gauge> gauges = GaugesOf(data);
    ASSERT_EQ(gauges.size(), kMaxGauges);
    EXPECT_EQ(gauges[0].key, "0");
    // Gauges follow arrival order, not string order: index 11 is "11", where a string sort would
    // put "10" at index 2.
    EXPECT_EQ(gauges[11].key, "11");

    GameData huge;
    // Numbers beyond long long, as doubles, integers or digit strings, are clamped to LLONG_MAX;
    // the sp pair gives no gauge, and hp and mp take the labels Health and Mana.
    huge.Merge("Char.Vitals",
               GameJson::parse(R"({"hp":1e300,"maxhp":1e301,"mp":9223372036854775807,)"
                               R"("maxmp":18446744073709551615,"sp":"-5","maxsp":"99999999999999999999"})"));
    EXPECT_EQ(GaugesOf(huge), (std::vector<Gauge>{{"hp", "Health", LLONG_MAX, LLONG_MAX},
                                                  {"mp", "Mana", LLONG_MAX, LLONG_MAX}}));
}

// WONT GMCP removes only GMCP's data and raw messages; MSDP's stay, and an OptionData event
// reports the change.
TEST(GameDataLimits, WithdrawnOptionsTakeTheirDataAlong) {
    Link link;
    link.Feed(Sb(GMCP, R"(Char.Vitals {"hp":1,"maxhp":2})") +
              Sb(MSDP, M(1) + "HEALTH" + M(2) + "3" + M(1) + "HEALTH_MAX" + M(2) + "4"));
    ASSERT_EQ(GaugesOf(*link.data).size(), 2u);
    link.events.clear();
    link.Feed(IAC + WONT + GMCP);
    EXPECT_EQ(link.data->Find("Char"), nullptr);
    EXPECT_EQ(link.data->ScalarText("MSDP.HEALTH"), "3");
    ASSERT_EQ(link.data->RawMessages().size(), 1u);
    EXPECT_EQ(link.data->RawMessages()[0].first, "MSDP");
    bool told = false;
    for (const TelnetEvent& e : link.events)
        told = told || e.kind == TelnetEvent::Kind::OptionData;
    EXPECT_TRUE(told);
    link.ExpectBounded("GMCP withdrawn");
    // After WONT MSDP as well, the tree is empty: no bytes, and one node, the root.
    link.Feed(IAC + WONT + MSDP);
    EXPECT_TRUE(link.data->Empty());
    EXPECT_EQ(link.data->Bytes(), 0u);
    EXPECT_EQ(link.data->Nodes(), 1u);
}

TEST(GameDataLimits, MsdpAsksForWhatTheServerCanReport) {
    Link link;
    // The server lists HEALTH, STAMINA, STAMINA_MAX and STAMINA again in an array; the reply asks
    // REPORT for STAMINA and STAMINA_MAX, each once, and not for HEALTH.
    link.Feed(Sb(MSDP, M(1) + "REPORTABLE_VARIABLES" + M(2) + M(5) + M(2) + "HEALTH" + M(2) +
                           "STAMINA" + M(2) + "STAMINA_MAX" + M(2) + "STAMINA" + M(6)));
    EXPECT_EQ(link.layer.TakeReplies(),
              Sb(MSDP, M(1) + "REPORT" + M(2) + "STAMINA" + M(1) + "REPORT" + M(2) + "STAMINA_MAX"));
    // Asked once a connection.
    link.Feed(Sb(MSDP, M(1) + "REPORTABLE_VARIABLES" + M(2) + "OTHER"));
    EXPECT_EQ(link.layer.TakeReplies(), "");
}

TEST(GameDataLimits, ClientMediaOnlyWhenTheWorldPlaysServerSounds) {
    // Tried with server sounds on and off.
    for (const bool media : {true, false}) {
        auto data = std::make_shared<GameData>();
        GmcpReader reader(data, "1", media);
        const std::vector<std::string> started = reader.Started();
        // The reader starts with two messages; only the second depends on media.
        ASSERT_EQ(started.size(), 2u);
        EXPECT_EQ(started[1].find("Client.Media") != std::string::npos, media);
        // The part after the first space, the message's data, must parse as JSON in both cases.
        EXPECT_NO_THROW(GameJson::parse(started[1].substr(started[1].find(' ') + 1)));
        reader.Read(R"(Client.Media.Play {"name":"a.wav"})");
        // A Play message is queued only when media is on.
        EXPECT_EQ(reader.TakeMedia().size(), media ? 1u : 0u);
    }
}

} // namespace
