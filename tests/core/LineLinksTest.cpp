/*
 * Tests how links are found in output lines: web addresses written in plain text, hyperlinks the
 * server marks with OSC 8 sequences, addresses broken over wrapped rows, and links cut across two
 * reads. Each parameterized suite turns a case into what FindLinks reports, which is a start
 * column, a width in columns and an address, and compares that with the expected list. Found and
 * SentLinks flatten each OutputLink into a struct that compares with ==, and Wide gives settings
 * under which a test line stays one stored row. Text goes in through OutputBuffer::AddText, and in
 * the read-cut suite through HeldTail::ReadBlock first, so received bytes are followed all the way
 * to a stored line and its links.
 */
#include "connection/HeldTail.h"
#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/Hyperlink.h"
#include "display/LineLinks.h"
#include "display/OutputBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a test expects of one link: where it stands and where it goes.
struct Expected {
    int column;
    int columns;
    std::string address;

    // Defaulted equality lets EXPECT_EQ compare whole vectors of Expected; the PrintTo below makes
    // a mismatch readable.
    bool operator==(const Expected&) const = default;
};

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{" << e.column << "+" << e.columns << " " << e.address << "}";
}

// Keeps only position and address, so cases for plain text need not spell out the sent and shown
// fields.
std::vector<Expected> Found(std::string_view line, CharacterSet charset) {
    std::vector<Expected> out;
    for (const OutputLink& link : FindLinks(line, charset))
        out.push_back({link.column, link.columns, link.address});
    return out;
}

// With wrapping on at 10000 columns, each test line stays one stored row while the character set
// is still chosen per case.
TextSettings Wide(CharacterSet charset) {
    TextSettings settings;
    settings.charset = charset;
    settings.wrapToScreen = true;
    settings.screenColumns = 10000;
    return settings;
}

// ---- addresses found in the text ----

struct AddressCase {
    const char* name;
    std::string line;
    std::vector<Expected> expected;
    // Stays SevenBit unless a case holds bytes of 0x80 and above that must be read as UTF-8 or
    // Windows-1252.
    CharacterSet charset = CharacterSet::SevenBit;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

// Besides position, each address found in plain text must be unsent, openable, and shown as
// exactly its own address.
TEST_P(AddressTest, FindsTheAddressAsTheSentenceMeansIt) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(Found(c.line, c.charset), c.expected) << c.name;
    for (const OutputLink& link : FindLinks(c.line, c.charset)) {
        EXPECT_FALSE(link.sent);
        EXPECT_TRUE(link.Opens());
        EXPECT_FALSE(link.ShowsOtherText());
        EXPECT_EQ(link.shownText, link.address);
    }
}

const std::string kLong = "http://a.io/" + std::string(kMaxLinkAddress - 12, 'x');

INSTANTIATE_TEST_SUITE_P(
    Detection, AddressTest,
    ::testing::Values(
        AddressCase{"plain", "see http://example.com/a now", {{4, 20, "http://example.com/a"}}},
        AddressCase{"https upper case", "HTTPS://X.IO/P", {{0, 14, "HTTPS://X.IO/P"}}},
        AddressCase{"full stop", "go to https://x.org/path.", {{6, 18, "https://x.org/path"}}},
        AddressCase{"comma after query", "http://a.b/c?q=1, then", {{0, 16, "http://a.b/c?q=1"}}},
        AddressCase{"several marks", "http://a.b/c?!...", {{0, 12, "http://a.b/c"}}},
        AddressCase{"in brackets", "(see http://x.io/a)", {{5, 13, "http://x.io/a"}}},
        AddressCase{"balanced brackets inside", "(see http://w.org/A_(b)).",
                    {{5, 18, "http://w.org/A_(b)"}}},
        AddressCase{"square and curly", "[http://x.io/{k}]", {{1, 15, "http://x.io/{k}"}}},
        AddressCase{"angle brackets and quotes", "<http://x.io/> \"https://y.io\"",
                    {{1, 12, "http://x.io/"}, {16, 12, "https://y.io"}}},
        AddressCase{"user, port, fragment", "http://bob@h.net:8080/p#top",
                    {{0, 27, "http://bob@h.net:8080/p#top"}}},
        AddressCase{"IPv6 literal", "http://[::1]:4000/", {{0, 18, "http://[::1]:4000/"}}},
        AddressCase{"two on a line", "http://a.b and https://c.d",
                    {{0, 10, "http://a.b"}, {15, 11, "https://c.d"}}},
        AddressCase{"lone ESC takes a column", "\x1bhttp://a.b", {{1, 10, "http://a.b"}}},
        AddressCase{"colour inside the address", "\x1b[31mhttp://a.b\x1b[0m/c",
                    {{0, 12, "http://a.b/c"}}},
        AddressCase{"within a word", "xhttp://a.b", {}},
        AddressCase{"scheme only", "http://", {}},
        AddressCase{"no host", "http:// x", {}},
        AddressCase{"dots for a host", "http://.../x", {}},
        AddressCase{"one slash", "http:/x.y", {}},
        AddressCase{"other scheme", "ftp://x.y file:///etc javascript:alert(1)", {}},
        AddressCase{"bad port", "http://a.b:80x/", {}},
        AddressCase{"unclosed IPv6", "http://[::1/", {}},
        AddressCase{"longest kept", kLong,
                    {{0, static_cast<int>(kMaxLinkAddress), kLong}}},
        AddressCase{"too long", kLong + "y", {}},
        AddressCase{"non-ASCII host", "wiki: https://b\xC3\xBC" "cher.de/\xC3\xA4.",
                    {{6, 19, "https://b\xC3\xBC" "cher.de/\xC3\xA4"}}, CharacterSet::Utf8},
        AddressCase{"wide characters around", "\xE5\x9C\xB0 http://x.cn/\xE5\x9C\xB0\xE3\x80\x82",
                    {{3, 14, "http://x.cn/\xE5\x9C\xB0"}}, CharacterSet::Utf8},
        AddressCase{"ideographic space ends it", "http://x.cn\xE3\x80\x80more",
                    {{0, 11, "http://x.cn"}}, CharacterSet::Utf8},
        AddressCase{"8-bit bytes dropped in 7-bit", "http://x.io/\xC3\xA4",
                    {{0, 12, "http://x.io/"}}},
        AddressCase{"Windows-1252 read as shown", "http://x.io/\xE4",
                    {{0, 13, "http://x.io/\xC3\xA4"}}, CharacterSet::Windows1252}));

// Writes kMaxLinksPerLine + 20 addresses on one line; FindLinks reports no more than the limit.
TEST(AddressBounds, ALineKeepsAtMostTheLinksItMayHold) {
    std::string line;
    for (int i = 0; i < kMaxLinksPerLine + 20; ++i)
        line += "http://a.io ";
    EXPECT_EQ(FindLinks(line, CharacterSet::SevenBit).size(),
              static_cast<std::size_t>(kMaxLinksPerLine));
}

// Only http and https in any letter case pass, and only with "//" and a host; a space, a newline,
// a byte of 0x80 or above, or a leading space makes the address fail.
TEST(WebAddress, OnlyWellFormedWebAddressesOpen) {
    EXPECT_TRUE(IsWebAddress("https://example.com"));
    EXPECT_TRUE(IsWebAddress("HTTP://example.com/a?b#c"));
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "http://", "https://a b",
                            "http://x.io/\n", "data:text/html,hi", "http://x.io/\xFF",
                            "http:x.io", " http://x.io"})
        EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

// ---- links the server marks ----

struct SentLink {
    int column;
    int columns;
    std::string address;
    std::string shown;
    bool opens;
    bool asks;

    bool operator==(const SentLink&) const = default;
};

void PrintTo(const SentLink& l, std::ostream* os) {
    *os << "{" << l.column << "+" << l.columns << " " << l.address << " '" << l.shown << "' "
        << (l.opens ? "opens" : "stays") << (l.asks ? " asks" : "") << "}";
}

// Pairs the bytes as received with the text a reader sees, so one case checks both the shown line
// and its links.
struct SentCase {
    const char* name;
    std::string text;        // as received
    std::string shown;       // the newest line as shown
    std::vector<SentLink> links;
};

void PrintTo(const SentCase& c, std::ostream* os) {
    *os << c.name;
}

// Like Found, but also keeps the shown text and both flags, which marked links can set
// differently.
std::vector<SentLink> SentLinks(std::string_view line, CharacterSet charset) {
    std::vector<SentLink> out;
    for (const OutputLink& link : FindLinks(line, charset))
        out.push_back({link.column, link.columns, link.address, link.shownText, link.Opens(),
                       link.ShowsOtherText()});
    return out;
}

// Each case runs in 7-bit and in UTF-8: a link is never shown as text in
// either.
class SentLinkTest : public ::testing::TestWithParam<std::tuple<SentCase, CharacterSet>> {};

// Line(0) is the newest stored line; it is stripped with the grammar of the case's character set,
// so the comparison sees the text as displayed.
TEST_P(SentLinkTest, StoresTheLinkWithItsLine) {
    const auto& [c, charset] = GetParam();
    OutputBuffer buffer;
    buffer.AddText(c.text, Wide(charset));
    ASSERT_GE(buffer.LineCount(), 1);
    const std::string_view line = buffer.Line(0);
    EXPECT_EQ(StripEscapes(line, 0, std::string::npos, GrammarFor(charset)), c.shown) << c.name;
    EXPECT_EQ(SentLinks(line, charset), c.links) << c.name;
    // A link is kept in one form of printable ASCII and ESC, like the rest
    // of a stored line.
    for (const char ch : line)
        EXPECT_TRUE((ch >= 0x20 && ch < 0x7F) || ch == '\x1b') << c.name << " holds " << int(ch);
}

// Twelve bytes over kMaxLinkAddress, so the marked link is dropped while its text "t" stays on
// screen.
const std::string kTooLong = "http://a.io/" + std::string(kMaxLinkAddress, 'x');

INSTANTIATE_TEST_SUITE_P(
    Osc8, SentLinkTest,
    ::testing::Combine(
        ::testing::Values(
            SentCase{"ended by ESC backslash", "a \x1b]8;;http://x.io/\x1b\\here\x1b]8;;\x1b\\ b",
                     "a here b", {{2, 4, "http://x.io/", "here", true, true}}},
            SentCase{"ended by BEL", "\x1b]8;;https://x.io\x07" "go\x1b]8;;\x07", "go",
                     {{0, 2, "https://x.io", "go", true, true}}},
            SentCase{"parameters", "\x1b]8;id=42:k=v;https://x.io\x07t\x1b]8;;\x07", "t",
                     {{0, 1, "https://x.io", "t", true, true}}},
            SentCase{"empty id", "\x1b]8;id=;https://x.io\x07t\x1b]8;;\x07", "t",
                     {{0, 1, "https://x.io", "t", true, true}}},
            SentCase{"semicolon in the address", "\x1b]8;;http://x.io/a;b\x07t\x1b]8;;\x07", "t",
                     {{0, 1, "http://x.io/a;b", "t", true, true}}},
            SentCase{"a new link replaces the open one",
                     "\x1b]8;;http://a.io\x07one\x1b]8;;http://b.io\x07two\x1b]8;;\x07!", "onetwo!",
                     {{0, 3, "http://a.io", "one", true, true},
                      {3, 3, "http://b.io", "two", true, true}}},
            SentCase{"unclosed ends with the line", "\x1b]8;;http://a.io\x07rest\r\nnext", "next",
                     {}},
            SentCase{"unclosed in an incomplete line", "x \x1b]8;;http://a.io\x07rest", "x rest",
                     {{2, 4, "http://a.io", "rest", true, true}}},
            SentCase{"nothing between open and close", "\x1b]8;;http://a.io\x07\x1b]8;;\x07 x",
                     " x", {}},
            SentCase{"close without an open", "a\x1b]8;;\x07" "b", "ab", {}},
            SentCase{"shown text is the address",
                     "\x1b]8;;http://a.io\x07http://a.io\x1b]8;;\x07", "http://a.io",
                     {{0, 11, "http://a.io", "http://a.io", true, false}}},
            SentCase{"shown text claims another address",
                     "\x1b]8;;http://evil.io\x07https://bank.com\x1b]8;;\x07",
                     "https://bank.com",
                     {{0, 16, "http://evil.io", "https://bank.com", true, true}}},
            SentCase{"script address", "\x1b]8;;javascript:alert(1)\x07" "click\x1b]8;;\x07",
                     "click", {{0, 5, "javascript:alert(1)", "click", false, true}}},
            SentCase{"file address", "\x1b]8;;file:///etc/passwd\x07" "f\x1b]8;;\x07", "f",
                     {{0, 1, "file:///etc/passwd", "f", false, true}}},
            SentCase{"address not URI-encoded", "\x1b]8;;http://b\xC3\xBC.de\x07t\x1b]8;;\x07", "t",
                     {}},
            SentCase{"address too long", "\x1b]8;;" + kTooLong + "\x07" "t\x1b]8;;\x07", "t", {}},
            SentCase{"address beside a link",
                     "\x1b]8;;http://a.io\x07" "a\x1b]8;;\x07 http://b.io",
                     "a http://b.io",
                     {{0, 1, "http://a.io", "a", true, true},
                      {2, 11, "http://b.io", "http://b.io", true, false}}}),
        ::testing::Values(CharacterSet::SevenBit, CharacterSet::Utf8)));

// Marks twice the allowed number of links, then opens one that never closes, and counts the OSC 8
// sequences left in the stored line.
TEST(SentLinkBounds, ALineKeepsABoundedNumberOfLinks) {
    std::string text;
    for (int i = 0; i < kMaxLinksPerLine * 2; ++i)
        text += "\x1b]8;;http://a.io/" + std::to_string(i) + "\x07" "L\x1b]8;;\x07 ";
    text += "\x1b]8;;http://late.io\x07tail";
    OutputBuffer buffer;
    buffer.AddText(text, Wide(CharacterSet::Utf8));
    const std::string_view line = buffer.Line(0);
    std::size_t sequences = 0;
    for (std::size_t at = line.find("\x1b]8;"); at != std::string_view::npos;
         at = line.find("\x1b]8;", at + 1))
        ++sequences;
    // The bound holds what is kept, and what went over it joins no link.
    EXPECT_LE(sequences, static_cast<std::size_t>(kMaxLinksPerLine) + 1);
    const auto links = FindLinks(line, CharacterSet::Utf8);
    ASSERT_FALSE(links.empty());
    for (const OutputLink& link : links)
        EXPECT_EQ(link.shownText, "L");
    // Every "L " piece stays as text even when its link went over the bound: kMaxLinksPerLine * 2
    // pieces of 2 characters each, plus the 4 of "tail".
    EXPECT_EQ(StripEscapes(line, 0, std::string::npos, EscapeGrammar::Full).size(),
              static_cast<std::size_t>(kMaxLinksPerLine) * 2 * 2 + 4);
}

// Under the default grammar a complete OSC 8 is a sequence; any other OSC, or a link cut short,
// reports length 1, so only its ESC is consumed.
TEST(SentLinkEscape, OnlyLinksAreSequencesInTheOriginalGrammar) {
    const std::string link = "\x1b]8;;http://a.io\x07";
    EXPECT_EQ(EscapeLength(link), link.size());
    // ESC ] 8 ; ; is 5 bytes, the address 11 more, and ESC backslash 2, making 18; the trailing x
    // is not part of the sequence.
    EXPECT_EQ(EscapeLength("\x1b]8;;http://a.io\x1b\\x"), 18u);
    // Every other OSC string stays text, as does a link cut short.
    EXPECT_EQ(EscapeLength("\x1b]0;title\x07"), 1u);
    EXPECT_EQ(EscapeLength("\x1b]8;;http://a.io"), 1u);
    // A newline before the terminator leaves the whole thing as text.
    EXPECT_EQ(EscapeLength("\x1b]8;;http://a\nb\x07"), 1u);
    // With only one semicolon there is no parameter field, so this is not taken as a link.
    EXPECT_EQ(EscapeLength("\x1b]8;http://a.io\x07"), 1u);
    // What triggers and the log see of a link is its text.
    EXPECT_EQ(StripEscapes("a\x1b]8;;http://a.io\x07" "b\x1b]8;;\x1b\\c"), "abc");
    OutputBuffer buffer;
    buffer.AddText("\x1b]0;t\x07x\r\n", Wide(CharacterSet::SevenBit));
    // The title sequence stays as text in the stored line, but its BEL does not remain there.
    EXPECT_EQ(buffer.Line(0), "\x1b]0;tx");
}

// The address begins after the second semicolon, so later semicolons such as ";q" stay in the uri;
// one field only, or an OSC other than 8, yields no value.
TEST(SentLinkEscape, ParsesParametersAndAddress) {
    const auto link = ParseHyperlink("\x1b]8;id=a:b=c;http://x.io/;q\x1b\\");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->params, "id=a:b=c");
    EXPECT_EQ(link->uri, "http://x.io/;q");
    EXPECT_FALSE(ParseHyperlink("\x1b]8;http://x.io\x07").has_value());
    EXPECT_FALSE(ParseHyperlink("\x1b]0;;t\x07").has_value());
}

// ---- addresses that wrapping broke over several lines ----

struct WrapCase {
    const char* name;
    std::string text;
    bool indent;
    bool wordWrap;
    std::vector<std::vector<Expected>> rows; // oldest first, at a width of 20
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class WrappedLinkTest : public ::testing::TestWithParam<WrapCase> {};

// Each stored row reports the part of the address it shows, together with the whole address.
// Buffer index 0 is the newest row while rows are listed oldest first, hence the reversed index
// when comparing.
TEST_P(WrappedLinkTest, EachRowPointsAtTheWholeAddress) {
    const WrapCase& c = GetParam();
    TextSettings settings;
    settings.wrapToScreen = true;
    settings.screenColumns = 20;
    settings.indentWrapped = c.indent;
    settings.wordWrap = c.wordWrap;
    OutputBuffer buffer;
    buffer.AddText(c.text, settings);
    ASSERT_EQ(buffer.LineCount(), static_cast<int>(c.rows.size())) << c.name;
    for (int i = 0; i < buffer.LineCount(); ++i) {
        std::vector<Expected> found;
        for (const OutputLink& link :
             FindLinks(buffer, i, CharacterSet::SevenBit, WrapShape{20, c.indent}))
            found.push_back({link.column, link.columns, link.address});
        EXPECT_EQ(found, c.rows[c.rows.size() - 1 - static_cast<std::size_t>(i)])
            << c.name << " row " << i;
    }
}

// 35 characters, so at 20 columns it spans two or three rows depending on indent and word wrap.
const std::string kWrapped = "http://example.com/a/very/long/path";

// Cut at the width: 16 columns after "see " plus 19 on the next row give 35. Indented rows start
// at column 2, so 16 + 18 + 1. With word wrap the address moves whole to a new row: 20 + 15. A
// marked link is reported only on its first row, over 20 columns.
INSTANTIATE_TEST_SUITE_P(
    Wrapping, WrappedLinkTest,
    ::testing::Values(
        WrapCase{"cut at the width", "see " + kWrapped + " ok\r\n", false, false,
                 {{{4, 16, kWrapped}}, {{0, 19, kWrapped}}, {}}},
        WrapCase{"indented", "see " + kWrapped + " ok\r\n", true, false,
                 {{{4, 16, kWrapped}}, {{2, 18, kWrapped}}, {{2, 1, kWrapped}}}},
        WrapCase{"word wrap", "see " + kWrapped + " ok\r\n", false, true,
                 {{}, {{0, 20, kWrapped}}, {{0, 15, kWrapped}}}},
        WrapCase{"a full row going on with a space", "go http://a.io/abcde\r\n more\r\n",
                 false, false, {{{3, 17, "http://a.io/abcde"}}, {}}},
        WrapCase{"a marked link ends with its row",
                 "\x1b]8;;http://a.io\x07" + std::string(25, 'L') + "\r\n", false, false,
                 {{{0, 20, "http://a.io"}}, {}}}));

// ---- cut across reads ----

struct CutCase {
    const char* name;
    std::string text;
    CharacterSet charset;
    std::vector<Expected> expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkCutTest : public ::testing::TestWithParam<CutCase> {};

// Tries every cut point from 0 to the full length, feeding the two parts as separate reads through
// a new HeldTail and buffer; the links must not depend on where the cut falls.
TEST_P(LinkCutTest, FindsTheLinkWhereverTheReadIsCut) {
    const CutCase& c = GetParam();
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        HeldTail tail;
        tail.SetCharacterSet(c.charset);
        OutputBuffer buffer;
        for (const std::string& r : {c.text.substr(0, cut), c.text.substr(cut)}) {
            // A cut at 0 or at the end leaves one part empty, which is not read at all.
            if (r.empty())
                continue;
            // The reader copies at most max bytes of the part and returns the count as a long.
            auto block = tail.ReadBlock([&](char* dest, std::size_t max) {
                const std::size_t n = std::min(max, r.size());
                std::memcpy(dest, r.data(), n);
                return static_cast<long>(n);
            });
            ASSERT_TRUE(block.has_value());
            buffer.AddText(*block, Wide(c.charset));
        }
        ASSERT_EQ(buffer.LineCount(), 1) << c.name << " cut at " << cut;
        EXPECT_EQ(Found(buffer.Line(0), c.charset), c.expected) << c.name << " cut at " << cut;
        // Each case ends in CRLF, so after the second read nothing may stay held for a later read.
        EXPECT_EQ(tail.HeldLength(), 0u) << c.name << " cut at " << cut;
    }
}

// 13 bytes of scheme and host plus 300 path bytes, so most cut points in the long cases fall
// inside the address of the link sequence.
const std::string kLongAddress = "https://x.io/" + std::string(300, 'p');

INSTANTIATE_TEST_SUITE_P(
    Reads, LinkCutTest,
    ::testing::Values(
        CutCase{"address 7-bit", "see http://example.com/x.\r\n", CharacterSet::SevenBit,
                {{4, 20, "http://example.com/x"}}},
        CutCase{"non-ASCII address", "https://b\xC3\xBC" "cher.de\r\n", CharacterSet::Utf8,
                {{0, 17, "https://b\xC3\xBC" "cher.de"}}},
        CutCase{"link ST 7-bit", "a\x1b]8;;http://x.io\x1b\\t\x1b]8;;\x1b\\\r\n",
                CharacterSet::SevenBit, {{1, 1, "http://x.io"}}},
        CutCase{"link BEL UTF-8", "a\x1b]8;id=1;http://x.io\x07t\x1b]8;;\x07\r\n",
                CharacterSet::Utf8, {{1, 1, "http://x.io"}}},
        CutCase{"long link 7-bit", "\x1b]8;;" + kLongAddress + "\x1b\\t\x1b]8;;\x1b\\\r\n",
                CharacterSet::SevenBit, {{0, 1, kLongAddress}}},
        CutCase{"long link UTF-8", "\x1b]8;;" + kLongAddress + "\x07t\x1b]8;;\x07\r\n",
                CharacterSet::Utf8, {{0, 1, kLongAddress}}}));

} // namespace
