/*
 * Feeds incoming text blocks through an IncomingPipeline with a trigger set, then compares the
 * rows left in a StoreOutput and the text written to a RecordingLog with what each case expects.
 * Each Case gives the rules in trigger order, the blocks as separate reads, the stored rows oldest
 * first and the expected log. A null log means the blocks joined together with escapes removed
 * under the case's character set grammar. The pipeline needs its charset and gagged-logging option
 * set before the first HandleBlock. Two more tests check ordering: trigger messages come after the
 * text is stored, and a line split by local echo only has its new part reshaped.
 */
#include "FakeUserInterface.h"
#include "TextSinks.h"

#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/LineShape.h"
#include "model/Trigger.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A palette-kind colour whose value is the entry number; in the 7-bit grammar Palette(11) comes
// out as bold yellow "\x1b[0;1;33m", and in UTF-8 Palette(10) comes out as "\x1b[38;5;10m".
RuleColour Palette(int entry) { return {RuleColour::Kind::Palette, static_cast<std::uint32_t>(entry)}; }
// A direct colour packed as 0xRRGGBB; Rgb(0x102030) is written as the background
// "\x1b[48;2;16;32;48m" in UTF-8, while in 7-bit Rgb(0xF01010) falls to the nearest palette
// colour, bold red.
RuleColour Rgb(std::uint32_t rgb) { return {RuleColour::Kind::Rgb, rgb}; }

// One trigger for a case: its match pattern, its effects, and the text it sends, which is empty
// unless a case gives one.
struct Rule {
    const char* pattern;
    TriggerExtras extras;
    const char* response = "";
};

// Effects that only gag, so the matching line is kept out of the store.
TriggerExtras Gag() {
    TriggerExtras x;
    x.gag = true;
    return x;
}
// Effects that replace the matched text; the text may use %1, %2 for the pattern's wildcards, as
// in the capture case.
TriggerExtras Substitute(const char* text) {
    TriggerExtras x;
    x.substitute = true;
    x.substitution = text;
    return x;
}
// Effects that colour the match, or the whole line when wholeLine is set; a default-built
// RuleColour adds nothing for that side, as the whole-line case shows, where only a background
// sequence is written.
TriggerExtras Highlight(RuleColour fg, RuleColour bg = {}, bool wholeLine = false) {
    TriggerExtras x;
    x.highlightForeground = fg;
    x.highlightBackground = bg;
    x.highlightWholeLine = wholeLine;
    return x;
}

// One table row: the parts are kept apart so the same test body can check gagging, highlighting
// and substitution under either character set.
struct Case {
    const char* name;
    std::vector<Rule> rules;
    std::vector<std::string> blocks;
    std::vector<std::string> shown; // the store's lines, oldest first
    const char* logged;             // nullptr: the blocks as sent, escapes removed
    CharacterSet charset = CharacterSet::SevenBit;
    // True writes gagged lines to the log like any other line; false leaves them out, so the log
    // then differs from the text as sent.
    bool logGagged = true;
};

class LineShapeTest : public ::testing::TestWithParam<Case> {};

TEST_P(LineShapeTest, ShowsAndLogs) {
    const Case& c = GetParam();
    // Triggers are added in the rule order, and that order decides overlaps: the earlier trigger's
    // match wins.
    CTriggerArray set("Default");
    for (const Rule& r : c.rules) {
        auto t = std::make_unique<CTrigger>(r.pattern, r.response);
        // The effects are copied in after construction because the constructor takes only the
        // pattern and the response.
        t->m_extras = r.extras;
        set.Add(std::move(t));
    }
    FakeUserInterface ui;
    FireContext ctx{ui, true};
    TextSettings settings;
    // The store gets the same character set as the pipeline, so both read escapes with the same
    // grammar.
    settings.charset = c.charset;
    StoreOutput store(settings);
    RecordingLog log;
    TextOutput text{store, ui};
    // Text shown through TextOutput also goes to this log, which is what the log comparison reads.
    text.SetLog(&log);
    SessionCharset charset(c.charset);
    IncomingPipeline pipeline{text};
    pipeline.SetCharset(&charset);
    // Both settings must be in place before any block is handled, since the first block already
    // goes to the store and the log.
    pipeline.SetLogGagged(c.logGagged);

    std::string sent;
    // Each block is handled as its own read so that matches, gags and CR LF pairs split across
    // reads are exercised; sent keeps the raw bytes for the default log expectation.
    for (const std::string& block : c.blocks) {
        pipeline.HandleBlock(block, &set, ctx);
        sent += block;
    }
    std::vector<std::string> shown;
    // Index 0 is the newest row, so counting down from LineCount() - 1 gives the rows oldest
    // first, in the order of Case::shown.
    for (int i = store.Buffer().LineCount() - 1; i >= 0; --i)
        shown.emplace_back(store.Buffer().Line(i));
    EXPECT_EQ(shown, c.shown);
    // With logged null the expected log is the whole sent text stripped of escapes; for example
    // "\x1b[31man orc\r\n" logs as "an orc\r\n".
    EXPECT_EQ(log.written, c.logged ? std::string(c.logged)
                                    : StripEscapes(sent, 0, std::string::npos, GrammarFor(c.charset)));
}

// Highlight colours in the 7-bit grammar: the eight colours, bright ones
// bold, set whole; "\x1b[0m" gives back the user's colours.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineShapeTest,
    ::testing::Values(
        Case{"GagInOneRead",
             {{"spam", Gag()}},
             {"a line\r\nspam here\r\nnext\r\n"},
             {"a line", "next"},
             nullptr},
        Case{"GaggedLinesLeftOutOfTheLogWhenAsked",
             {{"spam", Gag()}},
             {"a line\r\nspam here\r\nnext\r\n"},
             {"a line", "next"},
             "a line\r\nnext\r\n",
             CharacterSet::SevenBit,
             false},
        Case{"GagKnownFromTheFirstPiece",
             {{"spam", Gag()}},
             {"spam h", "ere\r\nnext\r\n"},
             {"next"},
             nullptr},
        // The line was shown in part before its end told the trigger to
        // gag it: the part goes again.
        Case{"GagKnownOnlyAtTheLineEnd",
             {{"You are hungry", Gag()}},
             {"first\r\nYou are hun", "gry\r\nnext\r\n"},
             {"first", "next"},
             nullptr},
        // The second half of a CR LF that a read split belongs to the
        // gagged line, not to an empty line after it.
        Case{"GaggedLineEndSplitByARead",
             {{"spam", Gag()}},
             {"spam\r", "\nnext\r\n"},
             {"next"},
             nullptr},
        Case{"GaggedLineStillChangesTheColours",
             {{"spam", Gag()}},
             {"\x1b[31mspam\r\nnext\r\n"},
             {"\x1b[0;31mnext"},
             nullptr},
        Case{"HighlightBrightPaletteColour",
             {{"hungry", Highlight(Palette(11))}},
             {"You are hungry.\r\n"},
             {"You are \x1b[0;1;33mhungry\x1b[0m."},
             nullptr},
        // A colour change inside the match still takes effect after it; the
        // match keeps its highlight throughout.
        Case{"HighlightOverColourChangeInsideTheMatch",
             {{"hungry", Highlight(Palette(4))}},
             {"\x1b[32mYou are hun\x1b[31mgry now\r\n"},
             {"\x1b[32mYou are \x1b[0;34mhun\x1b[31m\x1b[0;34mgry\x1b[0;31m now"},
             nullptr},
        Case{"HighlightKeepsTheServerBackground",
             {{"orc", Highlight(Palette(1))}},
             {"\x1b[1;32;44man orc\r\n"},
             {"\x1b[1;32;44man \x1b[0;31;44morc\x1b[0;1;32;44m"},
             nullptr},
        Case{"SubstituteWithColourChangeInsideTheMatch",
             {{"hungry", Substitute("starving")}},
             {"\x1b[32mYou are hun\x1b[31mgry now\r\n"},
             {"\x1b[32mYou are starving\x1b[0;31m now"},
             "You are hungry now\r\n"},
        Case{"SubstituteWithCapturesAndNoControlCharacters",
             {{"* tells you *", Substitute("<%1>\x1b[31m %2\r\n")}},
             {"Bob tells you hello\r\n"},
             {"<Bob>[31m hello"},
             nullptr},
        Case{"SubstituteAcrossReads",
             {{"orc attacks", Substitute("ORC!")}},
             {"the orc", " attacks you\r\n"},
             {"the ORC! you"},
             nullptr},
        // Where two matches overlap, the earlier trigger's wins; a
        // substitution can be highlighted too.
        Case{"OverlapsGoToTheEarlierTrigger",
             {{"big orc", Substitute("BIG ORC")},
              {"orc", Highlight(Palette(2))},
              {"goblin", [] {
                   // The goblin trigger both substitutes and highlights, so "goblin" becomes "GOB"
                   // wrapped in the palette 3 colour and "\x1b[0m".
                   TriggerExtras x = Substitute("GOB");
                   x.highlightForeground = Palette(3);
                   return x;
               }()}},
             {"a big orc and a goblin\r\n"},
             {"a BIG ORC and a \x1b[0;33mGOB\x1b[0m"},
             nullptr},
        // A prompt is shaped as it comes, and stays so when its line goes on.
        Case{"PromptHighlightedThenContinued",
             {{"HP", Highlight(Palette(9))}},
             {"HP 100> ", "look\r\nnext\r\n"},
             {"\x1b[0;1;31mHP\x1b[0m 100> look", "next"},
             nullptr},
        Case{"WholeLine24BitBackgroundInUtf8",
             {{"word", Highlight({}, Rgb(0x102030), true)}},
             {"a \x1b[31mred\x1b[0m word\r\nplain\r\n"},
             {"\x1b[48;2;16;32;48ma \x1b[31m\x1b[48;2;16;32;48mred\x1b[0m\x1b[48;2;16;32;48m "
              "word\x1b[0m",
              "plain"},
             nullptr,
             CharacterSet::Utf8},
        Case{"PaletteForegroundInUtf8IsDirect",
             {{"caf\xc3\xa9", Highlight(Palette(10))}},
             {"un caf\xc3\xa9 noir\r\n"},
             {"un \x1b[38;5;10mcaf\xc3\xa9\x1b[0m noir"},
             nullptr,
             CharacterSet::Utf8},
        Case{"RgbNearestPaletteColourIn7Bit",
             {{"x", Highlight(Rgb(0xF01010))}},
             {"x\r\n"},
             {"\x1b[0;1;31mx\x1b[0m"},
             nullptr},
        Case{"NoEffectsNoChange",
             {{"orc", {}, "kill orc"}},
             {"\x1b[31man orc\r\n", "more\r\n"},
             {"\x1b[31man orc", "more"},
             nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Sounds and messages of the triggers come after the block's text, as when
// the triggers ran after it was shown.
TEST(LineShapeOrder, TriggerMessagesFollowTheText) {
    // Records how many rows the store held when a trigger message arrived, to show the message
    // came after the text was stored.
    class OrderedUi : public FakeUserInterface {
    public:
        explicit OrderedUi(StoreOutput& store) : store(store) {}
        void message(std::string_view text) override {
            linesAtMessage = store.Buffer().LineCount();
            FakeUserInterface::message(text);
        }
        StoreOutput& store;
        // Stays -1 if no message ever arrives.
        int linesAtMessage = -1;
    };
    StoreOutput store;
    OrderedUi ui(store);
    FireContext ctx{ui, true};
    TextOutput text{store, ui};
    IncomingPipeline pipeline{text};
    CTriggerArray set("Default");
    // A trigger with a response and no extras; the test expects exactly one message from it for
    // the block.
    set.Add(std::make_unique<CTrigger>("orc", "kill %1"));
    pipeline.HandleBlock("an orc\r\n", &set, ctx);
    ASSERT_EQ(ui.messages.size(), 1u);
    // One row already stored at message time means the line went into the store before the
    // trigger's message.
    EXPECT_EQ(ui.linesAtMessage, 1);
}

// A line whose front scrolled onto an earlier row (echo came between) can
// no longer be replaced: only its new part changes.
TEST(LineShapeOrder, OnlyTheNewPartWhenTheRowIsNotTheLines) {
    FakeUserInterface ui;
    FireContext ctx{ui, true};
    StoreOutput store;
    TextOutput text{store, ui};
    IncomingPipeline pipeline{text};
    CTriggerArray set("Default");
    auto t = std::make_unique<CTrigger>("orc", "");
    t->m_extras = Highlight(Palette(2));
    set.Add(std::move(t));
    // The first read leaves "an o" unfinished on the current row.
    pipeline.HandleBlock("an o", &set, ctx);
    // Local echo is added to that same row, giving "an osay hi", and its newline moves output to a
    // new row.
    text.ShowText("say hi\n");
    // The rest of the line lands on the new row; the earlier row is not the line's own row any
    // more, so only "rc" on the new row gets the highlight.
    pipeline.HandleBlock("rc here\r\n", &set, ctx);
    std::vector<std::string> shown;
    for (int i = store.Buffer().LineCount() - 1; i >= 0; --i)
        shown.emplace_back(store.Buffer().Line(i));
    // The first row keeps "an o" unhighlighted, with the echo after it.
    EXPECT_EQ(shown, (std::vector<std::string>{"an osay hi", "\x1b[0;32mrc\x1b[0m here"}));
}

} // namespace
