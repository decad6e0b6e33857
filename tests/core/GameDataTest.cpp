/*
 * Drives the game-data side of the client through its public entry points. Raw telnet bytes go
 * into a TelnetLayer carrying a GMCP and an MSDP reader, which parse subnegotiations into a shared
 * GameData tree and queue replies, status lines and media requests. Other tests call the pieces
 * directly: GameData::Merge and its node count, the summary helpers that turn the tree into gauges
 * and a room, @{...} expansion in commands, Client.Media and MSP parsing, and the MspLineFilter
 * that strips sound trigger lines from text. Several tests replay one stream split at every byte,
 * so results must not depend on how reads are cut.
 */
#include "connection/CommandPipeline.h"
#include "connection/TelnetLayer.h"
#include "gamedata/GameData.h"
#include "gamedata/GameSummary.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"
#include "gamedata/MspLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Telnet command bytes and the two option codes the readers handle; GMCP's code is 201, the number
// passed to SendSubnegotiation further down.
const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", DO = "\xFD", SB = "\xFA",
                  SE = "\xF0", GMCP = "\xC9", MSDP = "\x45";

// Frames a payload as a server would send it. A payload byte equal to IAC is doubled, as telnet
// requires, so "a" followed by byte 0xFF goes in as a, 0xFF, 0xFF; undoubled, the layer would take
// that byte as the start of a command.
std::string GmcpSb(const std::string& payload) {
    std::string escaped;
    for (char c : payload) {
        escaped += c;
        if (c == '\xFF')
            escaped += c;
    }
    return IAC + SB + GMCP + escaped + IAC + SE;
}

// A layer with both readers, as a world window with game data on has it.
struct Link {
    // Handed to both readers, so messages from either option land in one tree that the test reads
    // back through this pointer.
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    // Kept as a field so tests can call TakeMedia on it; "9.9" is the version Core.Hello reports.
    std::shared_ptr<GmcpReader> gmcp = std::make_shared<GmcpReader>(data, "9.9");
    TelnetLayer layer;
    std::vector<TelnetEvent> events;
    std::string text;

    // Negotiation display is on by default, which is why Statuses skips the marked lines.
    explicit Link(bool showNegotiation = true) {
        layer.AddReader(gmcp);
        layer.AddReader(std::make_shared<MsdpReader>(data));
        layer.SetShowNegotiation(showNegotiation);
    }
    // Pulls pieces of at most 4096 bytes until nothing is pending, so one Feed call collects all
    // text and events the bytes produced, in arrival order.
    void Feed(const std::string& bytes) {
        layer.Feed(bytes);
        while (layer.HasPending()) {
            TelnetPiece p = layer.Pull(4096);
            text += p.data;
            events.insert(events.end(), p.events.begin(), p.events.end());
        }
    }
    // Keeps status events other than those starting with %%% << or %%% >>, so tests count only the
    // notices the readers raise themselves.
    std::vector<std::string> Statuses() const {
        std::vector<std::string> out;
        for (const TelnetEvent& e : events)
            if (e.kind == TelnetEvent::Kind::Status && !e.text.starts_with("%%% <<") &&
                !e.text.starts_with("%%% >>"))
                out.push_back(e.text);
        return out;
    }
    // Option data events with a non-empty text give the message names in arrival order, with the
    // case the server sent.
    std::vector<std::string> Topics() const {
        std::vector<std::string> out;
        for (const TelnetEvent& e : events)
            if (e.kind == TelnetEvent::Kind::OptionData && !e.text.empty())
                out.push_back(e.text);
        return out;
    }
};

// DO must be the first reply, and Core.Hello must come before Core.Supports.Set.
TEST(Gmcp, AgreementSendsHelloAndSupports) {
    Link link;
    link.Feed(IAC + WILL + GMCP);
    const std::string replies = link.layer.TakeReplies();
    EXPECT_TRUE(replies.starts_with(IAC + DO + GMCP));
    EXPECT_NE(replies.find(GmcpSb(R"(Core.Hello {"client":"Tarn32","version":"9.9"})")),
              std::string::npos);
    EXPECT_NE(replies.find(GmcpSb(R"(Core.Supports.Set ["Core 1","Char 1","Char.Vitals 1",)"
                                  R"("Char.Status 1","Room 1","Room.Info 1","Comm.Channel 1",)"
                                  R"("Client.Media 1"])")),
              std::string::npos);
    EXPECT_LT(replies.find("Core.Hello"), replies.find("Core.Supports.Set"));
}

// With no reader added the subnegotiation is still taken out of the text, so "hello" and "there"
// join as if it had never been sent.
TEST(Gmcp, WithoutTheReaderTheOptionIsRefusedAndTextUnchanged) {
    TelnetLayer layer;
    layer.Feed(IAC + WILL + GMCP + "hello\n" + GmcpSb(R"(Char.Vitals {"hp":1})") + "there\n");
    std::string text;
    while (layer.HasPending())
        text += layer.Pull(4096).data;
    EXPECT_EQ(text, "hello\nthere\n");
    EXPECT_EQ(layer.TakeReplies(), IAC + "\xFE" + GMCP); // DONT
}

TEST(Gmcp, MessagesSplitOverReadsAreMergedByKey) {
    Link link;
    const std::string stream = IAC + WILL + GMCP + "before\n" +
                               GmcpSb(R"(Char.Vitals {"hp":"340","maxhp":"400","mp":10})") +
                               "middle\n" + GmcpSb(R"(char.vitals {"hp":"300"})") + "after\n";
    // Every cut of the stream gives the same text and the same tree.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Link l;
        l.Feed(stream.substr(0, cut));
        l.Feed(stream.substr(cut));
        EXPECT_EQ(l.text, "before\nmiddle\nafter\n") << "cut at " << cut;
        EXPECT_EQ(l.data->ScalarText("Char.Vitals.hp"), "300") << "cut at " << cut;
        EXPECT_EQ(l.data->ScalarText("Char.Vitals.maxhp"), "400") << "cut at " << cut;
        EXPECT_EQ(l.data->ScalarText("CHAR.VITALS.mp"), "10") << "cut at " << cut;
        EXPECT_EQ(l.Topics(), (std::vector<std::string>{"Char.Vitals", "char.vitals"}));
    }
}

// Merging is by top-level key only: the second exits object replaces the first whole, so n and s
// are gone while name stays Hall.
TEST(Gmcp, NestedValuesAreReplacedWholeNotMerged) {
    GameData data;
    data.Merge("Room.Info", GameJson::parse(R"({"name":"Hall","exits":{"n":1,"s":2}})"));
    data.Merge("Room.Info", GameJson::parse(R"({"exits":{"e":3}})"));
    EXPECT_EQ(RoomOf(data), (RoomSummary{"Hall", {"e"}}));
}

TEST(Gmcp, BadMessagesAreDroppedWithOneStatusLineEach) {
    struct Case {
        const char* what;
        std::string payload;
        std::string status; // a part of the one status line
    };
    // 65 brackets each way exceed the 64-level limit; big carries 70 KiB of text, past the 64 KiB
    // limit.
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const std::string big = R"(Comm.Channel.Text {"text":")" + std::string(70 * 1024, 'x') + "\"}";
    const std::vector<Case> cases = {
        {"not JSON", R"(Char.Vitals {"hp":)", "Char.Vitals was not valid JSON"},
        {"not UTF-8", "Char.Vitals {\"hp\":\"\xC0\"}", "not valid JSON"},
        {"too deep", "Char.Vitals " + deep, "deeper than 64 levels"},
        {"no name", R"( {"hp":1})", "without a name"},
        {"larger than 64 KiB", big, "longer than 64 KiB"},
    };
    // Each case needs a fresh link; every bad message must pass the following text through, raise
    // exactly one status and leave the tree empty.
    for (const Case& c : cases) {
        Link link;
        link.Feed(IAC + WILL + GMCP + GmcpSb(c.payload) + "text\n");
        EXPECT_EQ(link.text, "text\n") << c.what;
        ASSERT_EQ(link.Statuses().size(), 1u) << c.what;
        EXPECT_NE(link.Statuses()[0].find(c.status), std::string::npos)
            << c.what << ": " << link.Statuses()[0];
        EXPECT_TRUE(link.data->Empty()) << c.what;
    }
}

// 62 array levels plus the two name parts make exactly 64; the 65 levels of the deep case above
// make 67 and are refused.
TEST(Gmcp, DepthAtTheLimitIsKept) {
    Link link;
    // The two parts of the name count as levels too.
    const std::string deep = std::string(62, '[') + std::string(62, ']');
    link.Feed(IAC + WILL + GMCP + GmcpSb("Deep.Value " + deep));
    EXPECT_TRUE(link.Statuses().empty());
    EXPECT_NE(link.data->Find("Deep.Value"), nullptr);
}

TEST(Gmcp, BracketsInsideStringsDoNotCountAsNesting) {
    // Brackets inside a string, even after an escaped quote, are not counted; a bare scalar is
    // depth 0, and [[2]] inside an array makes 3.
    EXPECT_EQ(JsonDepth(R"({"a":"[[[[{{{{\"]]"})"), 1);
    EXPECT_EQ(JsonDepth(R"([[1],[[2]]])"), 3);
    EXPECT_EQ(JsonDepth("42"), 0);
}

TEST(Gmcp, AMessageWithoutDataLeavesThePackageAlone) {
    // The bodyless Char and Char.Vitals still raise topic events but leave hp at 1.
    Link link;
    link.Feed(IAC + WILL + GMCP + GmcpSb(R"(Char.Vitals {"hp":1})") + GmcpSb("Char") +
              GmcpSb("Char.Vitals"));
    EXPECT_EQ(link.data->ScalarText("Char.Vitals.hp"), "1");
    EXPECT_EQ(link.Topics(), (std::vector<std::string>{"Char.Vitals", "Char", "Char.Vitals"}));
}

TEST(Gmcp, PingIsAnswered) {
    Link link;
    link.Feed(IAC + WILL + GMCP);
    // Drains the agreement replies so only the ping's answer is compared; that answer carries no
    // body.
    link.layer.TakeReplies();
    link.Feed(GmcpSb("Core.Ping 120"));
    EXPECT_EQ(link.layer.TakeReplies(), GmcpSb("Core.Ping"));
}

TEST(Gmcp, TheTreeStopsAtItsLimitAndSaysSoOnce) {
    Link link;
    link.Feed(IAC + WILL + GMCP);
    // 25 000 keys in messages that each fit the size and key limits.
    for (int m = 0; m < 25; ++m) {
        std::string keys = "{";
        for (int k = 0; k < 999; ++k)
            keys += (k ? ",\"k" : "\"k") + std::to_string(m) + "_" + std::to_string(k) +
                    "\":" + std::to_string(k);
        link.Feed(GmcpSb("Flood.Keys" + std::to_string(m) + " " + keys + "}"));
    }
    EXPECT_LE(link.data->Nodes(), GameData::kMaxNodes);
    EXPECT_EQ(link.data->Nodes(), GameJsonNodes(link.data->Tree()));
    const auto statuses = link.Statuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_NE(statuses[0].find("further ones are dropped"), std::string::npos);
    // Values already held still change.
    link.Feed(GmcpSb(R"(Flood.Keys0 {"k0_1":"changed"})"));
    EXPECT_EQ(link.data->ScalarText("Flood.Keys0.k0_1"), "changed");
}

TEST(Gmcp, ReplacingAValueKeepsTheCountTrue) {
    GameData data;
    // Covers the count after an array becomes a scalar, after a package is replaced by a scalar,
    // and after a new package grows under that same top name.
    data.Merge("A.B", GameJson::parse(R"({"x":[1,2,3],"y":{"z":1}})"));
    data.Merge("A.B", GameJson::parse(R"({"x":4})"));
    data.Merge("A", GameJson(7)); // a message named like a package replaces it
    data.Merge("A.C", GameJson(1));
    EXPECT_EQ(data.Nodes(), GameJsonNodes(data.Tree()));
    EXPECT_EQ(data.ScalarText("A.C"), "1");
    // Clear leaves one node, the root, and empties the raw message list.
    data.Clear();
    EXPECT_EQ(data.Nodes(), 1u);
    EXPECT_TRUE(data.RawMessages().empty());
}

// char.vitals replaces the body of the earlier entry but keeps its first spelling and place;
// entries keep first-arrival order.
TEST(Gmcp, RawMessagesKeepTheLastOfEachName) {
    Link link;
    link.Feed(IAC + WILL + GMCP + GmcpSb(R"(Char.Vitals {"hp":1})") + GmcpSb("Room.Info {}") +
              GmcpSb(R"(char.vitals {"hp":2})"));
    const auto& raw = link.data->RawMessages();
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0], (std::pair<std::string, std::string>{"Char.Vitals", R"({"hp":2})"}));
    EXPECT_EQ(raw[1].first, "Room.Info");
}

TEST(Gmcp, ClientMessagesNeedTheOption) {
    TelnetLayer layer;
    // Before the option is agreed, sending fails and queues nothing.
    EXPECT_FALSE(layer.SendSubnegotiation(201, "Core.Hello {}"));
    EXPECT_EQ(layer.TakeReplies(), "");
    Link link;
    link.Feed(IAC + WILL + GMCP);
    link.layer.TakeReplies();
    EXPECT_TRUE(link.layer.SendSubnegotiation(201, GmcpPayload("Char.Skills.Get", R"({"a":"\u00ff"})")));
    EXPECT_EQ(link.layer.TakeReplies(), GmcpSb(R"(Char.Skills.Get {"a":"\u00ff"})"));
}

// MSDP

std::string M(int code) {
    // Single byte of the given code. In the cases below 1 precedes a variable name, 2 a value, 3
    // and 4 enclose a table, and 5 and 6 an array.
    return std::string(1, static_cast<char>(code));
}

TEST(Msdp, AgreementAsksForTheCommonVariables) {
    Link link;
    link.Feed(IAC + WILL + MSDP);
    const std::string replies = link.layer.TakeReplies();
    EXPECT_TRUE(replies.starts_with(IAC + DO + MSDP));
    EXPECT_NE(replies.find(IAC + SB + MSDP + M(1) + "LIST" + M(2) + "REPORTABLE_VARIABLES" + IAC + SE),
              std::string::npos);
    // The M(1) after each name means "HEALTH" must be followed by the next variable marker, so it
    // cannot match the start of "HEALTH_MAX".
    for (const char* name : {"HEALTH", "HEALTH_MAX", "MANA", "MANA_MAX", "MOVEMENT",
                             "MOVEMENT_MAX", "ROOM_NAME", "ROOM_EXITS"})
        EXPECT_NE(replies.find(M(1) + "REPORT" + M(2) + name + M(1)), std::string::npos) << name;
}

TEST(Msdp, ValuesTablesAndArrays) {
    struct Case {
        const char* what;
        std::string payload;
        const char* json;
        const char* problem; // a part of it, or ""
    };
    // An unclosed table still yields its k:v with a problem; stray bytes before the first variable
    // are dropped with a problem; a variable with no value becomes an empty string.
    const std::vector<Case> cases = {
        {"texts", M(1) + "HEALTH" + M(2) + "34" + M(1) + "HEALTH_MAX" + M(2) + "40",
         R"({"HEALTH":"34","HEALTH_MAX":"40"})", ""},
        {"a table", M(1) + "ROOM_EXITS" + M(2) + M(3) + M(1) + "n" + M(2) + "10" + M(1) + "e" +
                        M(2) + "11" + M(4),
         R"({"ROOM_EXITS":{"n":"10","e":"11"}})", ""},
        {"an array", M(1) + "LIST" + M(2) + M(5) + M(2) + "a" + M(2) + "b" + M(6),
         R"({"LIST":["a","b"]})", ""},
        {"several VALs are an array", M(1) + "R" + M(2) + "x" + M(2) + "y", R"({"R":["x","y"]})", ""},
        {"a table in an array",
         M(1) + "G" + M(2) + M(5) + M(2) + M(3) + M(1) + "k" + M(2) + "v" + M(4) + M(6),
         R"({"G":[{"k":"v"}]})", ""},
        {"a variable without a value", M(1) + "EMPTY", R"({"EMPTY":""})", ""},
        {"an unclosed table", M(1) + "T" + M(2) + M(3) + M(1) + "k" + M(2) + "v",
         R"({"T":{"k":"v"}})", "never closed"},
        {"stray bytes", "junk" + M(1) + "A" + M(2) + "1", R"({"A":"1"})", "outside a variable"},
        {"Windows-1252 text", M(1) + "ROOM_NAME" + M(2) + "Caf\xE9", R"({"ROOM_NAME":"Café"})", ""},
    };
    for (const Case& c : cases) {
        const MsdpParse p = ParseMsdp(c.payload);
        EXPECT_EQ(p.variables, GameJson::parse(c.json)) << c.what;
        // An empty problem string means none is expected and p.problem must also be empty.
        if (*c.problem)
            EXPECT_NE(p.problem.find(c.problem), std::string::npos) << c.what << ": " << p.problem;
        else
            EXPECT_EQ(p.problem, "") << c.what;
    }
}

TEST(Msdp, DeepNestingIsCutAtTheLimit) {
    // 200 nested arrays around one value, far past the limit.
    std::string payload = M(1) + "D" + M(2);
    for (int i = 0; i < 200; ++i)
        payload += M(5) + M(2);
    payload += "x";
    for (int i = 0; i < 200; ++i)
        payload += M(6);
    const MsdpParse p = ParseMsdp(payload);
    EXPECT_NE(p.problem.find("deeper than 64"), std::string::npos);
    // The + 1 allows for the object that holds D.
    EXPECT_LE(JsonDepth(p.variables.dump()), Msdp::kMaxDepth + 1);
}

TEST(Msdp, VariablesLandUnderMsdpAndFeedTheGauges) {
    Link link;
    // MSDP variables are stored under an MSDP prefix; HEALTH with HEALTH_MAX gives one gauge of 34
    // of 40, and the exits come from the table's keys.
    link.Feed(IAC + WILL + MSDP + IAC + SB + MSDP + M(1) + "HEALTH" + M(2) + "34" + M(1) +
              "HEALTH_MAX" + M(2) + "40" + M(1) + "ROOM_NAME" + M(2) + "Hall" + M(1) +
              "ROOM_EXITS" + M(2) + M(3) + M(1) + "north" + M(2) + "1" + M(4) + IAC + SE);
    EXPECT_EQ(link.data->ScalarText("MSDP.HEALTH"), "34");
    EXPECT_EQ(GaugesOf(*link.data), (std::vector<Gauge>{{"HEALTH", "Health", 34, 40}}));
    EXPECT_EQ(RoomOf(*link.data), (RoomSummary{"Hall", {"north"}}));
}

// What the bar shows

TEST(GameSummary, GaugesAsDifferentGamesSendThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> messages;
        std::vector<Gauge> gauges;
    };
    // In every case the maximum is the value's key with max in front, from the same message or
    // another (char.maxstats); nl has no maxnl and maxmp is 0, so neither gives a gauge, and a
    // non-numeric string gives none.
    const std::vector<Case> cases = {
        {"IRE: strings of digits",
         {{"Char.Vitals", R"({"hp":"340","maxhp":"400","mp":"90","maxmp":"100",)"
                          R"("ep":"5","maxep":"10","wp":"1","maxwp":"2","nl":"12"})"}},
         {{"hp", "Health", 340, 400}, {"mp", "Mana", 90, 100}, {"ep", "Endurance", 5, 10},
          {"wp", "Willpower", 1, 2}}},
        {"Aardwolf: lower case, maximum in another message",
         {{"char.vitals", R"({"hp":120,"mana":80,"moves":300})"},
          {"char.maxstats", R"({"maxhp":150,"maxmana":100,"maxmoves":310})"}},
         {{"hp", "Health", 120, 150}, {"mana", "Mana", 80, 100}, {"moves", "Moves", 300, 310}}},
        {"Char.Status pairs",
         {{"Char.Status", R"({"mv":"7","maxmv":"9"})"}},
         {{"mv", "Moves", 7, 9}}},
        {"no maximum, no gauge; a zero maximum, no gauge",
         {{"Char.Vitals", R"({"hp":5,"mp":3,"maxmp":0,"string":"abc"})"}},
         {}},
    };
    for (const Case& c : cases) {
        // A fresh tree per case, so gauges from one case cannot leak into the next.
        GameData data;
        for (const auto& [name, json] : c.messages)
            data.Merge(name, GameJson::parse(json));
        EXPECT_EQ(GaugesOf(data), c.gauges) << c.what;
    }
}

TEST(GameSummary, RoomFromRoomInfo) {
    GameData data;
    data.Merge("room.info", GameJson::parse(R"({"num":1,"name":"A Hall","exits":{"n":2,"sw":3}})"));
    // Exits come in the order the object lists them; an empty tree gives the default summary.
    EXPECT_EQ(RoomOf(data), (RoomSummary{"A Hall", {"n", "sw"}}));
    EXPECT_EQ(RoomOf(GameData{}), RoomSummary{});
}

// @{...} in commands

TEST(GameDataExpansion, OnlyNamesTheTreeHoldsAreReplaced) {
    GameData data;
    data.Merge("Char.Vitals", GameJson::parse(R"({"hp":"340","maxhp":400,"ok":true,"x":{"a":1}})"));
    data.Merge("Comm.Channel.Text", GameJson::parse(R"({"text":"evil\nquit;rm"})"));
    struct Case {
        const char* in;
        const char* out;
    };
    // Only names holding a scalar are replaced, a boolean as true; unknown names, objects and an
    // unclosed @{ stay as written. Expansion is one pass, so the inner reference becomes 340 and
    // the outer stays literal; a newline in a value becomes a space; "@ {" is no reference.
    const std::vector<Case> cases = {
        {"say @{Char.Vitals.hp}/@{char.vitals.maxhp}", "say 340/400"},
        {"@{Char.Vitals.ok}", "true"},
        {"keep @{Char.Vitals.none} and @{Other} and @{", "keep @{Char.Vitals.none} and @{Other} and @{"},
        {"an object stays @{Char.Vitals.x}", "an object stays @{Char.Vitals.x}"},
        {"@{@{Char.Vitals.hp}}", "@{340}"},
        {"say @{Comm.Channel.Text.text}", "say evil quit;rm"},
        {"email me @ {home}", "email me @ {home}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandGameData(c.in, data), c.out) << c.in;
}

TEST(GameDataExpansion, RunCommandExpandsOnlyWithGameDataAndAfterStacking) {
    GameData data;
    data.Merge("Char.Vitals", GameJson::parse(R"({"hp":"3;4"})"));
    CommandContext context;
    context.connected = true;
    context.settings.stackingEnabled = true;
    // Without a gameData pointer references stay as typed.
    EXPECT_EQ(RunCommand("say @{Char.Vitals.hp};look", context).queued,
              "say @{Char.Vitals.hp}\nlook\n");
    context.gameData = &data;
    // Stacking splits on ; before expansion, so the ; inside 3;4 stays within one command instead
    // of making a third.
    EXPECT_EQ(RunCommand("say @{Char.Vitals.hp};look", context).queued, "say 3;4\nlook\n");
}

// Client.Media

TEST(ClientMedia, Requests) {
    // The string "30" is read as volume 30; MediaUrl appends the name to the request's url.
    const auto play = ParseMediaCommand(
        "Client.Media.Play", GameJson::parse(R"({"name":"rain.ogg","url":"http://h/m/","type":"music",)"
                                             R"("volume":"30","loops":-1,"key":"weather","continue":false})"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->kind, MediaCommand::Kind::Play);
    EXPECT_EQ(play->type, MediaCommand::Type::Music);
    EXPECT_EQ(play->volume, 30);
    EXPECT_EQ(play->loops, -1);
    EXPECT_EQ(play->key, "weather");
    EXPECT_FALSE(play->continueSame);
    EXPECT_EQ(MediaUrl(*play, ""), "http://h/m/rain.ogg");

    // No name means no request; an unknown message gives none; the lower-case stop is accepted,
    // with type Any when none is given.
    EXPECT_FALSE(ParseMediaCommand("Client.Media.Play", GameJson::parse(R"({"url":"x"})")));
    EXPECT_FALSE(ParseMediaCommand("Client.Media.Other", GameJson::object()));
    const auto stop = ParseMediaCommand("client.media.stop", GameJson::parse(R"({"tag":"combat"})"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->kind, MediaCommand::Kind::Stop);
    EXPECT_EQ(stop->type, MediaCommand::Type::Any);
    EXPECT_EQ(stop->tag, "combat");

    MediaCommand noUrl;
    noUrl.name = "a.wav";
    EXPECT_EQ(MediaUrl(noUrl, "https://game/snd"), "https://game/snd/a.wav");
    EXPECT_EQ(MediaUrl(noUrl, "file:///etc/"), "");
    EXPECT_EQ(MediaUrl(noUrl, ""), "");
}

TEST(ClientMedia, FileNamesStayInsideTheFolder) {
    struct Case {
        const char* in;
        const char* out;
    };
    const std::vector<Case> cases = {
        {"rain.wav", "rain.wav"},
        {"../../etc/passwd", "passwd"},
        {"weather/rain.ogg", "rain.ogg"},
        {"..\\..\\x.mp3", "x.mp3"},
        {"..", ""},
        {".hidden.wav", "hidden.wav"},
        {"a$b|c;d.wav", "abcd.wav"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeMediaFileName(c.in), c.out) << c.in;
    // The extension check ignores case; "wav" with no dot is not an audio name.
    EXPECT_TRUE(IsAudioFileName("x.OGG"));
    EXPECT_FALSE(IsAudioFileName("x.exe"));
    EXPECT_FALSE(IsAudioFileName("wav"));
}

TEST(ClientMedia, MspLines) {
    // A trailing \r\n is allowed; Off gives a Stop request; a trigger must start the line, and an
    // unclosed or empty parenthesis gives nothing.
    const auto sound = ParseMspLine("!!SOUND(thunder.wav V=80 L=2 U=http://h/s/)\r\n");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->name, "thunder.wav");
    EXPECT_EQ(sound->volume, 80);
    EXPECT_EQ(sound->loops, 2);
    EXPECT_EQ(sound->url, "http://h/s/");
    const auto music = ParseMspLine("!!MUSIC(Off)");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->kind, MediaCommand::Kind::Stop);
    EXPECT_FALSE(ParseMspLine("say !!SOUND(x.wav)"));
    EXPECT_FALSE(ParseMspLine("!!SOUND(x.wav"));
    EXPECT_FALSE(ParseMspLine("!!SOUND()"));
}

TEST(ClientMedia, ReaderQueuesRequests) {
    Link link;
    // Both requests are queued in order, and TakeMedia empties the queue.
    link.Feed(IAC + WILL + GMCP + GmcpSb(R"(Client.Media.Play {"name":"a.wav"})") +
              GmcpSb(R"(Client.Media.Stop {})"));
    const auto media = link.gmcp->TakeMedia();
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].name, "a.wav");
    EXPECT_EQ(media[1].kind, MediaCommand::Kind::Stop);
    EXPECT_TRUE(link.gmcp->TakeMedia().empty());
}

} // namespace

namespace {

TEST(MspLines, TriggerLinesLeaveTheTextWhereverTheReadsAreCut) {
    // Trigger lines are removed with their ending, whether \r\n or \n; a line with the trigger
    // later in it, an unclosed one and the short !!SO stay text. Flush is empty because "prompt> "
    // cannot begin a trigger.
    const std::string stream = "You hear thunder.\r\n!!SOUND(thunder.wav V=80)\r\n"
                               "!!MUSIC(rain.mid L=-1)\nsay !!SOUND(not.wav)\r\n"
                               "!!SOUND(unclosed\r\n!!SO\r\nprompt> ";
    const std::string text = "You hear thunder.\r\nsay !!SOUND(not.wav)\r\n"
                             "!!SOUND(unclosed\r\n!!SO\r\nprompt> ";
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        MspLineFilter filter;
        std::vector<MediaCommand> commands;
        std::string out = filter.Filter(stream.substr(0, cut), commands);
        out += filter.Filter(stream.substr(cut), commands);
        EXPECT_EQ(out, text) << "cut at " << cut;
        ASSERT_EQ(commands.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(commands[0].name, "thunder.wav");
        EXPECT_EQ(commands[1].type, MediaCommand::Type::Music);
        EXPECT_EQ(filter.Flush(), "");
    }
}

TEST(MspLines, OnlyAPossibleTriggerWaitsAndALongOneIsText) {
    MspLineFilter filter;
    std::vector<MediaCommand> commands;
    // "hp> " passes at once; after the newline "!!SOU" could still start a trigger, so it waits
    // for Flush; a trigger line of kMaxLine bytes or more is released as text with no command.
    EXPECT_EQ(filter.Filter("hp> ", commands), "hp> ");
    EXPECT_EQ(filter.Filter("\n!!SOU", commands), "\n");
    EXPECT_EQ(filter.Flush(), "!!SOU");
    const std::string endless = "!!SOUND(" + std::string(Msp::kMaxLine, 'x');
    EXPECT_EQ(filter.Filter(endless, commands), endless);
    EXPECT_TRUE(commands.empty());
}

} // namespace
