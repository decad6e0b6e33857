// Words outside the 7-bit set: typographic punctuation and Unicode spaces
// separate them, and letters compare by case folding, in triggers and
// aliases alike. The 7-bit set keeps the original bytes.
#include "FakeUserInterface.h"

#include "connection/CommandPipeline.h"
#include "display/CharacterCoding.h"
#include "model/Rules.h"
#include "model/Trigger.h"
#include "model/TriggerSetMatcher.h"
#include "model/WordRules.h"

#include <gtest/gtest.h>

namespace {

using Answers = std::vector<std::string>;

constexpr CharacterSet kSeven = CharacterSet::SevenBit;
constexpr CharacterSet kAuto = CharacterSet::Automatic;
constexpr CharacterSet kUtf8 = CharacterSet::Utf8;
constexpr CharacterSet kCp1252 = CharacterSet::Windows1252;

struct WordCase {
    const char* what;
    CharacterSet charset;
    std::string pattern;
    std::string response;
    std::string text;
    Answers answers;
};

TEST(TriggerWords, PunctuationSpacesAndCaseOutsideSevenBit) {
    const WordCase cases[] = {
        // The reported case: TinyMUX quotes a say in curly quotes.
        {"curly double quotes", kAuto, "tt-ping", "say tt-pong", "You say, \u201ctt-ping\u201d",
         {"say tt-pong"}},
        {"curly double quotes, UTF-8", kUtf8, "tt-ping", "say tt-pong",
         "You say, \u201ctt-ping\u201d", {"say tt-pong"}},
        {"7-bit keeps one word", kSeven, "tt-ping", "say tt-pong", "You say, \u201ctt-ping\u201d",
         {}},
        {"guillemets", kAuto, "tt-ping", "x", "Il dit \u00abtt-ping\u00bb", {"x"}},
        {"single curly quotes", kAuto, "tt-ping", "x", "\u2018tt-ping\u2019", {"x"}},
        {"low double quote", kAuto, "tt-ping", "x", "Er sagt \u201ett-ping\u201c", {"x"}},
        {"ellipsis", kAuto, "tt-ping", "x", "tt-ping\u2026", {"x"}},
        {"em and en dash", kAuto, "tt-ping", "x", "a\u2014tt-ping\u2013b", {"x"}},
        {"no-break space", kAuto, "tt-ping now", "x", "tt-ping\u00a0now", {"x"}},
        {"corner brackets and CJK stops", kAuto, "tt-ping", "x",
         "\u300ctt-ping\u300d\u3001\u3002", {"x"}},
        {"full-width marks", kAuto, "tt-ping", "x", "tt-ping\uff01\uff1f\uff0c", {"x"}},
        {"ASCII '-' still joins", kAuto, "tt-ping", "x", "tt ping", {}},
        // An ideographic space indenting a line is a blank like a space.
        {"ideographic space first", kAuto, "* says *", "%1:%2", "\u3000Bob says hi",
         {"Bob:hi"}},
        {"capture ends before a closing quote", kAuto, "* tells you *", "%2",
         "Bob tells you \u201chello\u201d", {"hello"}},
        {"capture after an opening guillemet", kAuto, "* tells you *", "%1",
         "Ann nods. \u00abBob\u00bb tells you hi", {"Bob"}},
        {"capture keeps its letters", kAuto, "* bows", "hug %1", "Zo\u00eb bows", {"hug Zo\u00eb"}},
        // Case folding.
        {"accented capitals", kAuto, "\u00e9lan", "x", "\u00c9LAN", {"x"}},
        {"Cyrillic", kUtf8, "\u043f\u0440\u0438\u0432\u0435\u0442", "x",
         "\u041f\u0420\u0418\u0412\u0415\u0422!", {"x"}},
        {"Greek final sigma", kAuto, "\u03c3\u03bf\u03c6\u03cc\u03c2", "x",
         "\u03a3\u039f\u03a6\u038c\u03a3", {"x"}},
        {"Kelvin sign folds to k", kAuto, "kill", "x", "\u212aill", {"x"}},
        {"capital sharp s", kAuto, "stra\u00dfe", "x", "STRA\u1e9eE", {"x"}},
        {"simple folding, not full", kAuto, "stra\u00dfe", "x", "STRASSE", {}},
        {"7-bit folds ASCII only", kSeven, "\u00e9lan", "x", "\u00c9LAN", {}},
        // Windows-1252 text against patterns kept in UTF-8 or in Windows-1252.
        {"1252 curly quotes", kCp1252, "tt-ping", "x", "You say, \x93tt-ping\x94", {"x"}},
        {"1252 no-break space, ellipsis, dashes", kCp1252, "a b c d e", "x",
         "a\xA0" "b\x85" "c\x96" "d\x97" "e", {"x"}},
        {"1252 text, UTF-8 pattern", kCp1252, "\u00e9lan", "x", "\xC9LAN", {"x"}},
        {"1252 text, 1252 pattern", kCp1252, "caf\xE9", "x", "CAF\xC9", {"x"}},
        {"UTF-8 text, 1252 pattern", kAuto, "caf\xE9", "x", "CAF\u00c9", {"x"}},
        // A stray Windows-1252 byte: Automatic reads it so, UTF-8 as U+FFFD.
        {"Automatic reads a stray byte as 1252", kAuto, "tt-ping", "x", "\x93tt-ping\x94", {"x"}},
        {"UTF-8 keeps it in the word", kUtf8, "tt-ping", "x", "\x93tt-ping\x94", {}},
        // Where the word scan meets a character of more than one byte.
        {"two-byte letter last in a word", kAuto, "caf\u00e9 *", "%1", "CAF\u00c9 noir",
         {"noir"}},
        {"three-byte symbol last in a word", kAuto, "30\u20ac", "x", "prix 30\u20ac.", {"x"}},
        {"three-byte separator glued to both words", kAuto, "a b", "x", "a\u3002b", {"x"}},
        {"a line of only separators", kAuto, "kill *", "%1",
         "\u201c\u2014\u3002 \u00a0\u3000\r\n\u00bb", {}},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUserInterface ui;
        FireContext ctx{ui, false};
        CTrigger trigger(c.pattern, c.response);
        EXPECT_EQ(trigger.Fire({c.text.c_str(), c.charset}, ctx), c.answers);
        // The indexed matcher reads the words the same way.
        CTriggerArray set("Default");
        set.Add(std::make_unique<CTrigger>(c.pattern, c.response));
        TriggerSetMatcher matcher(set, c.charset);
        Answers fromMatcher;
        for (auto& fired : matcher.Fire({c.text.c_str(), c.charset}, ctx))
            fromMatcher.push_back(fired.answer);
        EXPECT_EQ(fromMatcher, c.answers);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST(TriggerWords, TheMatcherIsRebuiltForAnotherCharacterSet) {
    CTriggerArray set("Default");
    set.Add(std::make_unique<CTrigger>("\u00e9lan", "x"));
    TriggerSetMatcher matcher(set);
    EXPECT_TRUE(matcher.IsCurrent(set));
    EXPECT_FALSE(matcher.IsCurrent(set, kAuto));
    matcher.Rebuild(set, kAuto);
    FakeUserInterface ui;
    FireContext ctx{ui, false};
    EXPECT_EQ(matcher.Fire({"\u00c9LAN", kAuto}, ctx).size(), 1u);
}

struct AliasCase {
    const char* what;
    CharacterSet charset;
    std::string name;
    std::string line;
    const char* translated; // null: does not match
};

TEST(AliasWords, TheWordEndsAndFoldsAsTheCharacterSetSays) {
    const AliasCase cases[] = {
        {"7-bit: a space ends the word", kSeven, "k", "k orc", "kill orc"},
        {"7-bit: a no-break space does not", kSeven, "k", "k\u00a0orc", nullptr},
        {"7-bit: ASCII folds", kSeven, "k", "K", "kill"},
        {"no-break space", kAuto, "k", "k\u00a0orc", "kill\u00a0orc"},
        {"ideographic space", kAuto, "k", "k\u3000orc", "kill\u3000orc"},
        {"an opening quote", kAuto, "k", "k\u201corc\u201d", "kill\u201corc\u201d"},
        {"a tab still does not", kAuto, "k", "k\torc", nullptr},
        {"a longer word does not", kAuto, "k", "kobold", nullptr},
        {"ASCII punctuation does not", kAuto, "k", "k,orc", nullptr},
        {"accented name", kAuto, "\u00e9lan", "\u00c9LAN now", "kill now"},
        // The Kelvin sign takes three bytes where the name's k takes one.
        {"folded into fewer bytes", kAuto, "k", "\u212a orc", "kill orc"},
        {"name kept in Windows-1252", kAuto, "caf\xE9", "CAF\u00c9 x", "kill x"},
        // Commands are UTF-8 in every set but 7-bit.
        {"Windows-1252 connection", kCp1252, "\u00e9lan", "\u00c9LAN", "kill"},
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAlias alias(c.name, "kill");
        EXPECT_EQ(alias.Matches(c.line.c_str(), c.charset), c.translated != nullptr);
        if (c.translated) {
            EXPECT_EQ(alias.Translate(c.line.c_str(), c.charset), c.translated);
        }
    }
}

TEST(AliasWords, TheCommandPipelineUsesTheConnectionsSet) {
    CAliasArray aliases("Default");
    aliases.Add(std::make_unique<CAlias>("\u00e9lan", "charge"));
    CommandContext context;
    context.hasWorld = true;
    context.aliases = &aliases;
    context.connected = true;
    EXPECT_EQ(RunCommand("\u00c9LAN now", context).queued, "\u00c9LAN now\n");
    context.charset = kAuto;
    EXPECT_EQ(RunCommand("\u00c9LAN now", context).queued, "charge now\n");
}

TEST(WordRules, SeparatorsAndKeys) {
    // Every category named separates; letters, digits, symbols and marks do not.
    for (char32_t c : {U'\u00A0', U'\u3000', U'\u201C', U'\u201D', U'\u00AB', U'\u2026',
                       U'\u2014', U'\u300C', U'\u3002', U'\uFF01', U'\u00BF'})
        EXPECT_TRUE(IsWordSeparator(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U'\u00E9', U'\u4F60', U'\u0661', U'\u20AC', U'\u2605', U'\u0301',
                       U'\uFFFD', U'-', U'*'})
        EXPECT_FALSE(IsWordSeparator(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(WordKey(U'a'), U'A');
    EXPECT_EQ(WordKey(0x00C9), WordKey(0x00E9));
    EXPECT_EQ(WordKey(0x03C2), WordKey(0x03A3)); // final sigma
    EXPECT_EQ(WordKey(0x0130), char32_t(0x0130)); // no simple folding
}

TEST(WordRules, CharactersAreReadAsTheDisplayReadsThem) {
    // Every lead byte with second and third bytes around the edges of the
    // ranges RFC 3629 allows: a well-formed sequence is one character, and
    // anything else one byte (Windows-1252 in Automatic, U+FFFD in UTF-8).
    const unsigned char follow[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned char second : follow) {
            for (unsigned char third : follow) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(second),
                                      static_cast<char>(third), '\x80', '\0'};
                const std::string_view view(bytes, strlen(bytes));
                const std::size_t n = Utf8SequenceLength(view);
                for (CharacterSet set : {kAuto, kUtf8}) {
                    const WordChar got = ReadWideWordChar(bytes, set);
                    char32_t code = 0xFFFD;
                    if (n > 1)
                        code = DecodeUtf8(view.substr(0, n));
                    else if (set == kAuto && Windows1252Char(static_cast<unsigned char>(lead)))
                        code = Windows1252Char(static_cast<unsigned char>(lead));
                    ASSERT_EQ(got.length, n > 1 ? n : 1u) << std::hex << lead << " " << +second;
                    ASSERT_EQ(got.key, WordKey(code)) << std::hex << lead << " " << +second;
                }
            }
        }
    }
}


// Keys and separators outside the two-byte range are kept per block of
// characters once read: every character of the plane, in every place of its
// block, reads as the Unicode tables say.
TEST(WordRules, EveryCharacterOfThePlaneReadsAsTheTablesSay) {
    for (char32_t c = 0x800; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // no UTF-8 form
        std::string bytes;
        AppendUtf8(bytes, c);
        for (CharacterSet set : {kAuto, kUtf8}) {
            const WordChar got = ReadWideWordChar(bytes.c_str(), set);
            ASSERT_EQ(got.length, 3u) << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(got.key, WordKey(c)) << std::hex << static_cast<unsigned>(c);
            ASSERT_EQ(got.delimiter, IsWordSeparator(c)) << std::hex << static_cast<unsigned>(c);
        }
    }
}

} // namespace
