/*
 * Tests the character-coding layer of the display. It covers strict UTF-8 checks, spotting a
 * character cut off by the end of a read, reading one display character with its column width in
 * each character set, encoding text to send, and the per-connection charset that leaves automatic
 * mode. Two exhaustive tests compare ReadDisplayChar, HasNonUtf8 and CharWidth against reference
 * readings built from Utf8SequenceLength, DecodeUtf8 and utf8proc widths. The later tests use
 * OutputBuffer and the column helpers to check wrapping by display columns, copying selections as
 * UTF-8, the terminal capabilities each set announces, and byte-wise case folding in triggers.
 */
#include "FakeUserInterface.h"

#include "connection/TerminalCaps.h"
#include "display/CharacterCoding.h"
#include "model/Trigger.h"
#include "display/OutputBuffer.h"
#include "display/Selection.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Mixed-script UTF-8 sample shared by the encoding, session and wrap tests; the wrap cases show it
// takes exactly 27 columns, so at 26 its last three-byte character moves to a line of its own.
constexpr const char* kPhrase = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2"
                                "\xD0\xB5\xD1\x82 \xE2\x9C\x93 \xE4\xBD\xA0\xE5\xA5\xBD";

struct SequenceCase {
    const char* name;
    std::string bytes;
    std::size_t length; // of the well-formed sequence at the front, 0 for none
};

// GoogleTest calls this to name a parameter in test output, so raw byte strings are not printed.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class Utf8SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// Utf8SequenceLength gives the byte length of the well-formed sequence at the front of its
// argument, or 0 when none starts there.
TEST_P(Utf8SequenceTest, FollowsTheStrictForm) {
    EXPECT_EQ(Utf8SequenceLength(GetParam().bytes), GetParam().length);
}

// Each accepted length and the highest code point are checked, then every rejected form: overlong
// encodings, a surrogate, a value above U+10FFFF, an F5 lead, a lone continuation byte, a Latin-1
// byte with its following letter, a sequence cut short and a bad continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Rfc3629, Utf8SequenceTest,
    ::testing::Values(SequenceCase{"ascii", "a", 1}, SequenceCase{"two bytes", "\xC3\xA9", 2},
                      SequenceCase{"three bytes", "\xE4\xBD\xA0", 3},
                      SequenceCase{"four bytes", "\xF0\x9F\x98\x80", 4},
                      SequenceCase{"highest code point", "\xF4\x8F\xBF\xBF", 4},
                      SequenceCase{"overlong two", "\xC0\x80", 0},
                      SequenceCase{"overlong C1", "\xC1\xBF", 0},
                      SequenceCase{"overlong three", "\xE0\x80\x80", 0},
                      SequenceCase{"overlong four", "\xF0\x80\x80\x80", 0},
                      SequenceCase{"surrogate", "\xED\xA0\x80", 0},
                      SequenceCase{"above U+10FFFF", "\xF4\x90\x80\x80", 0},
                      SequenceCase{"F5 lead", "\xF5\x80\x80\x80", 0},
                      SequenceCase{"lone continuation", "\x80", 0},
                      SequenceCase{"Latin-1 e acute", "\xE9t\xE9", 0},
                      SequenceCase{"cut short", "\xE4\xBD", 0},
                      SequenceCase{"bad continuation", "\xE4\x41\xA0", 0}));

// CutOffUtf8Length gives how many trailing bytes may start a character that the next read could
// complete, or 0 when nothing is pending. For example "ab\xC3" gives 1 and "\xF0\x9F\x98" gives 3,
// while a tail that is already overlong or a surrogate prefix ("\xE0\x80", "\xED\xA0") gives 0.
TEST(CutOffUtf8, FindsACharacterCutByTheEnd) {
    struct Row {
        std::string text;
        std::size_t cut;
    };
    const std::vector<Row> rows = {
        {"abc", 0},           {"ab\xC3", 1},         {"ab\xC3\xA9", 0},      {"\xE4\xBD", 2},
        {"\xE4", 1},          {"\xF0\x9F\x98", 3},   {"\xF0\x9F\x98\x80", 0},
        // A Windows-1252 letter that is also a lead byte cannot be told from
        // a cut character until the next read; bytes that lead nothing can.
        {"ab\xE9", 1},       {"ab\xC0", 0},        {"ab\xFF", 0},
        {"\xE0\x80", 0},      {"x\x80\x80\x80", 0}, {"\xED\xA0", 0},
    };
    // The message streams r.text as raw bytes, so a failure names the row.
    for (const Row& r : rows)
        EXPECT_EQ(CutOffUtf8Length(r.text), r.cut) << r.text;
}

// One row for ReadDisplayChar: bytes consumed, the code point read, and the columns it takes.
struct CharCase {
    const char* name;
    CharacterSet charset;
    std::string bytes;
    std::size_t length;
    char32_t code; // 0: dropped
    int width;
};

void PrintTo(const CharCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadDisplayCharTest : public ::testing::TestWithParam<CharCase> {};

TEST_P(ReadDisplayCharTest, ReadsOneCharacter) {
    const CharCase& c = GetParam();
    const DisplayChar d = ReadDisplayChar(c.bytes, c.charset);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(static_cast<std::uint32_t>(d.code), static_cast<std::uint32_t>(c.code));
    EXPECT_EQ(d.width, c.width);
}

using CS = CharacterSet;
// Automatic reads valid UTF-8 and otherwise takes one byte as Windows-1252, even for an overlong
// pair. An undefined 1252 byte and a C1 control are dropped as code 0 with width 0. Utf8 turns a
// bad byte into U+FFFD, Windows1252 reads every byte alone, and SevenBit drops a high byte one at
// a time.
INSTANTIATE_TEST_SUITE_P(
    EveryCharacterSet, ReadDisplayCharTest,
    ::testing::Values(
        CharCase{"auto utf8", CS::Automatic, "\xC3\xA9x", 2, 0xE9, 1},
        CharCase{"auto invalid byte is 1252", CS::Automatic, "\xE9x", 1, 0xE9, 1},
        CharCase{"auto 1252 euro", CS::Automatic, "\x80", 1, 0x20AC, 1},
        CharCase{"auto 1252 quote", CS::Automatic, "\x93", 1, 0x201C, 1},
        CharCase{"auto undefined 1252 byte", CS::Automatic, "\x81", 1, 0, 0},
        CharCase{"auto overlong as 1252", CS::Automatic, "\xC0\x80", 1, 0xC0, 1},
        CharCase{"utf8 invalid is replacement", CS::Utf8, "\xE9", 1, 0xFFFD, 1},
        CharCase{"utf8 C1 control dropped", CS::Utf8, "\xC2\x85", 2, 0, 0},
        CharCase{"wide", CS::Utf8, "\xE4\xBD\xA0", 3, 0x4F60, 2},
        CharCase{"combining", CS::Utf8, "\xCC\x81", 2, 0x301, 0},
        CharCase{"emoji", CS::Automatic, "\xF0\x9F\x98\x80", 4, 0x1F600, 2},
        CharCase{"1252 reads bytes", CS::Windows1252, "\xC3\xA9", 1, 0xC3, 1},
        CharCase{"1252 dash", CS::Windows1252, "\x97", 1, 0x2014, 1},
        CharCase{"seven bit drops", CS::SevenBit, "\xC3\xA9", 1, 0, 0}));

// The character the display reads, as the strict form and the Unicode
// tables give it: the reading the short forms and the kept widths must match.
DisplayChar ReferenceChar(std::string_view rest, CharacterSet charset) {
    // Fields this function does not set keep DisplayChar's defaults; the single-byte branch relies
    // on the default length, which the comparison expects to equal the reader's one byte.
    DisplayChar c;
    const auto b = static_cast<unsigned char>(rest[0]);
    // The exhaustive test only passes leads from 0x80 up, so n here is either 0 (not well-formed,
    // including cut short) or at least 2.
    if (const std::size_t n = Utf8SequenceLength(rest); n > 1) {
        c.length = n;
        c.code = DecodeUtf8(rest.substr(0, n));
        // Strict decoding has already rejected overlong forms of ASCII, so a multibyte code below
        // 0xA0 is a C1 control, and it is dropped just as in the "utf8 C1 control dropped" case.
        if (c.code < 0xA0)
            c.code = 0;
    } else {
        // For Automatic this may also be 0, the undefined 1252 bytes, which then keep the default
        // width.
        c.code = charset == CS::Utf8 ? char32_t(0xFFFD) : Windows1252Char(b);
    }
    // std::max turns any negative width from the utf8proc table into 0 columns.
    if (c.code != 0)
        c.width = std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(c.code)));
    return c;
}

// Walks whole sequences and reports true at the first place where none is well-formed, so text
// that ends inside a character also counts as not UTF-8.
bool ReferenceHasNonUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8SequenceLength(bytes.substr(i));
        if (n == 0)
            return true;
        i += n;
    }
    return false;
}

// Every lead byte with follow bytes at the edges of the ranges RFC 3629
// allows, whole and cut short by the end of a read.
TEST(ReadDisplayChar, ShortFormsAgreeWithTheStrictReading) {
    // Follow bytes sit at ASCII values, at the edges of the continuation range and of the narrower
    // second-byte ranges some leads allow, and one just past the continuations, so every accept or
    // reject boundary is crossed.
    const unsigned char follow[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned char second : follow) {
            for (unsigned char third : follow) {
                const std::string whole = {static_cast<char>(lead), static_cast<char>(second),
                                           static_cast<char>(third)};
                // Every prefix of one to three bytes is read, so each cut-short form is checked
                // too; four-byte leads never get their fourth byte here.
                for (std::size_t size = 1; size <= whole.size(); ++size) {
                    const std::string bytes = whole.substr(0, size);
                    // Only the two sets that decode UTF-8 are compared, since the reference knows
                    // no other reading.
                    for (CharacterSet set : {CS::Automatic, CS::Utf8}) {
                        const DisplayChar got = ReadDisplayChar(bytes, set);
                        const DisplayChar want = ReferenceChar(bytes, set);
                        ASSERT_EQ(got.length, want.length) << std::hex << lead << " " << +second;
                        ASSERT_EQ(static_cast<std::uint32_t>(got.code),
                                  static_cast<std::uint32_t>(want.code))
                            << std::hex << lead << " " << +second << " " << +third;
                        ASSERT_EQ(got.width, want.width) << std::hex << lead << " " << +second;
                    }
                    // The "ab" prefix puts the bytes after ASCII, so HasNonUtf8 must find them
                    // past the start; the reference can skip the prefix because it is valid.
                    ASSERT_EQ(HasNonUtf8("ab" + bytes), ReferenceHasNonUtf8(bytes))
                        << std::hex << lead << " " << +second << " " << +third << " " << size;
                }
            }
        }
    }
}

// Widths are kept per block of characters once measured: every character
// of the plane, first or last in its block, has the width the tables give.
TEST(ReadDisplayChar, EveryCharacterOfThePlaneHasItsTableWidth) {
    // Starts at 0xA0, above the C1 controls, and skips the surrogates, which have no strict UTF-8
    // form.
    for (char32_t c = 0xA0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string bytes;
        AppendUtf8(bytes, c);
        const DisplayChar got = ReadDisplayChar(bytes, CS::Utf8);
        ASSERT_EQ(got.length, bytes.size()) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(static_cast<std::uint32_t>(got.code), static_cast<std::uint32_t>(c));
        ASSERT_EQ(got.width, std::max(0, utf8proc_charwidth(static_cast<utf8proc_int32_t>(c))))
            << std::hex << static_cast<unsigned>(c);
        // CharWidth on the bare code point must give the same width the reader stored, whichever
        // end of its block the character lies at.
        ASSERT_EQ(CharWidth(c), got.width);
    }
}

// In Windows-1252 each character the set lacks becomes a single '?', whatever its UTF-8 length.
TEST(EncodeText, SendsUtf8OrWindows1252) {
    EXPECT_EQ(EncodeUtf8Text(kPhrase, CS::Utf8), kPhrase);
    EXPECT_EQ(EncodeUtf8Text(kPhrase, CS::Windows1252), "h\xE9llo w\xF6rld \x97 ?????? ? ??");
    // Bytes that are not UTF-8 (an old Windows-1252 alias) are read as such.
    EXPECT_EQ(EncodeUtf8Text("caf\xE9 \x80", CS::Utf8), "caf\xC3\xA9 \xE2\x82\xAC");
    // Text that is already not UTF-8 passes through to a Windows-1252 server unchanged.
    EXPECT_EQ(EncodeUtf8Text("caf\xE9 \x80", CS::Windows1252), "caf\xE9 \x80");
}

// ASCII is passed over eight bytes at a time: a byte of 0x80 or above is
// found wherever it stands in such a group, also last in the text.
TEST(HasNonUtf8, FindsAStrayByteAtEveryPlace) {
    // Lengths up to 18 cover two full eight-byte groups plus a tail, with the stray byte placed at
    // every position.
    for (std::size_t length = 1; length <= 18; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::string text(length, 'a');
            text[at] = '\xE9';
            EXPECT_TRUE(HasNonUtf8(text)) << length << " " << at;
            // Swapping the lone byte for a two-byte sequence makes the text valid; the prefix that
            // follows stops right after the lead byte.
            text.replace(at, 1, "\xC3\xA9");
            EXPECT_FALSE(HasNonUtf8(text)) << length << " " << at;
            // A sequence the end cuts off is not UTF-8.
            EXPECT_TRUE(HasNonUtf8(text.substr(0, at + 1))) << length << " " << at;
        }
        // 0x7F is the highest ASCII byte and must not be taken for a high byte.
        EXPECT_FALSE(HasNonUtf8(std::string(length, '\x7F'))) << length;
    }
}

// In Automatic, NoteReceived returns true only the first time received text is not UTF-8. From
// then on Encode turns outgoing UTF-8 into Windows-1252, until Restart begins a new connection.
TEST(SessionCharset, AutomaticTurnsToWindows1252OnceTheServerShowsIt) {
    SessionCharset session(CS::Automatic);
    EXPECT_FALSE(session.NoteReceived(std::string("ascii and ") + kPhrase));
    EXPECT_EQ(session.Encode("\xC3\xA9"), "\xC3\xA9");
    EXPECT_TRUE(session.NoteReceived("caf\xE9\r\n"));
    EXPECT_FALSE(session.NoteReceived("na\xEFve")); // said once
    EXPECT_EQ(session.Encode("\xC3\xA9"), "\xE9");
    // Restart drops the switch, so encoding goes back to sending UTF-8 unchanged.
    session.Restart();
    EXPECT_EQ(session.Encode("\xC3\xA9"), "\xC3\xA9");

    // UTF-8 agreed by telnet holds for the connection, also after stray
    // bytes and after text that had turned it to Windows-1252 before.
    for (const bool strayFirst : {false, true}) {
        SessionCharset agreed(CS::Automatic);
        if (strayFirst) {
            EXPECT_TRUE(agreed.NoteReceived("caf\xE9"));
        }
        // AgreeUtf8 overrides an earlier switch, and later stray bytes no longer switch.
        agreed.AgreeUtf8();
        EXPECT_FALSE(agreed.NoteReceived("na\xEFve"));
        EXPECT_EQ(agreed.Outgoing(), CS::Utf8);
        EXPECT_EQ(agreed.Encode("\xC3\xA9"), "\xC3\xA9");
        agreed.Restart();
        // After Restart the agreement is gone, so the same stray text switches again and is
        // reported.
        EXPECT_TRUE(agreed.NoteReceived("na\xEFve")) << "a new connection agrees anew";
    }

    // An explicit Utf8 setting never switches and sends UTF-8 unchanged.
    SessionCharset utf8(CS::Utf8);
    EXPECT_FALSE(utf8.NoteReceived("caf\xE9"));
    EXPECT_EQ(utf8.Encode("\xC3\xA9"), "\xC3\xA9");
    // 7-bit sends the bytes it is given, as earlier versions did.
    EXPECT_EQ(SessionCharset(CS::SevenBit).Encode("caf\xE9"), "caf\xE9");
}

// ---- columns in the line store ----

using Lines = std::vector<std::string>;

// Line(0) is the newest stored line, so walking down from the end lists lines oldest first, as the
// expected cases are written.
Lines StoredLines(const OutputBuffer& buffer) {
    Lines lines;
    for (int i = buffer.LineCount() - 1; i >= 0; --i)
        lines.emplace_back(buffer.Line(i));
    return lines;
}

// One wrap case: the set used to measure, the screen width in columns, whether to wrap at words,
// the input, and the stored lines oldest first.
struct ColumnCase {
    const char* name;
    CharacterSet charset;
    int width;
    bool word;
    std::string text;
    Lines expected;
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnWrapTest : public ::testing::TestWithParam<ColumnCase> {};

// Besides the exact lines, every stored line must measure no wider than the screen by LineColumns.
TEST_P(ColumnWrapTest, WrapsByDisplayColumns) {
    const ColumnCase& c = GetParam();
    TextSettings s;
    s.charset = c.charset;
    s.wrapToScreen = true;
    s.screenColumns = c.width;
    s.wordWrap = c.word;
    OutputBuffer buffer;
    buffer.AddText(c.text, s);
    EXPECT_EQ(StoredLines(buffer), c.expected);
    for (const std::string& line : StoredLines(buffer))
        EXPECT_LE(LineColumns(line, c.charset), c.width) << line;
}

const std::string kNi = "\xE4\xBD\xA0";   // 你, two columns
const std::string kAcute = "\xCC\x81";    // combining acute, no column
const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

// At width 5, "abcd" leaves one column, so the two-column character moves on, while after "abc" it
// fills columns 3 and 4. A combining mark takes no column and stays at the edge. In Automatic each
// bad byte counts one column, so five at width 4 split 4 and 1. After a two-column character a tab
// reaches column 8 with six spaces.
INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnWrapTest,
    ::testing::Values(
        ColumnCase{"mixed scripts fit", CS::Automatic, 27, false, kPhrase, {kPhrase}},
        ColumnCase{"mixed scripts wrap by columns", CS::Utf8, 26, false, kPhrase,
                   {std::string(kPhrase).substr(0, std::string(kPhrase).size() - 3), "\xE5\xA5\xBD"}},
        ColumnCase{"wide does not fit the last column", CS::Utf8, 5, false, "abcd" + kNi + "e",
                   {"abcd", kNi + "e"}},
        ColumnCase{"wide fills the last two", CS::Utf8, 5, false, "abc" + kNi + "d",
                   {"abc" + kNi, "d"}},
        ColumnCase{"combining stays at the edge", CS::Utf8, 5, false, "abcde" + kAcute + "f",
                   {"abcde" + kAcute, "f"}},
        ColumnCase{"wide only lines", CS::Automatic, 3, false, kNi + kNi + kNi,
                   {kNi, kNi, kNi}},
        ColumnCase{"invalid bytes count one each", CS::Automatic, 4, false,
                   "\xE9\xE9\xE9\xE9\xE9", {"\xE9\xE9\xE9\xE9", "\xE9"}},
        ColumnCase{"word wrap over Cyrillic", CS::Utf8, 10, true, kPrivet + " abc defg",
                   {kPrivet, "abc defg"}},
        ColumnCase{"tab after a wide character", CS::Utf8, 80, false, kNi + "\tx",
                   {kNi + "      x"}},
        ColumnCase{"1252 keeps each byte", CS::Windows1252, 80, false, "caf\xE9 \x93ok\x94",
                   {"caf\xE9 \x93ok\x94"}},
        ColumnCase{"C1 control dropped", CS::Utf8, 80, false, "a\xC2\x85" "b", {"ab"}},
        ColumnCase{"seven bit drops every high byte", CS::SevenBit, 80, false, kPhrase,
                   {"hllo wrld    "}}));

// Columns here are a 0, the wide character 1–2, b 3 and the Windows-1252 byte 4; the escape takes
// none. A range that starts inside the wide character leaves it out, a range past the end takes
// the whole line, and the 1252 byte is copied as UTF-8.
TEST(ColumnSelection, CopiesWholeCharactersAsUnicode) {
    const std::string line = "a" + kNi + "b\x1b[31m" + "\xE9";
    struct Row {
        int from, to;
        std::string text;
    };
    const std::vector<Row> rows = {
        {0, 1, "a"}, {1, 3, kNi}, {2, 4, "b"}, {0, 9, "a" + kNi + "b\xC3\xA9"}, {4, 5, "\xC3\xA9"}};
    for (const Row& r : rows)
        EXPECT_EQ(ColumnText(line, r.from, r.to, CS::Automatic), r.text) << r.from << "-" << r.to;
    EXPECT_EQ(LineColumns(line, CS::Automatic), 5);
}

// The copied text joins lines with CRLF, starts at column 2, ends before column 4 of the last
// line, and turns the stored Windows-1252 bytes into UTF-8.
TEST(ColumnSelection, SelectionTextIsUtf8InTheUnicodeSets) {
    TextSettings s;
    s.charset = CS::Windows1252;
    OutputBuffer buffer;
    buffer.AddText("caf\xE9 one\r\n\x93two\x94\r\n", s);
    TextSelection sel{{2, 1}, {4, 0}};
    EXPECT_EQ(SelectionText(buffer, sel, CS::Windows1252),
              "f\xC3\xA9 one\r\n\xE2\x80\x9Ctwo");
}

// UTF-8 is announced only for Automatic and Utf8, and 256-colour and true-colour support for every
// set but SevenBit.
TEST(TerminalCaps, PromiseUtf8AndColoursOnlyWhereTheyWork) {
    struct Row {
        CharacterSet charset;
        bool utf8, colours;
    };
    const Row rows[] = {{CS::Automatic, true, true},
                        {CS::Utf8, true, true},
                        {CS::Windows1252, false, true},
                        {CS::SevenBit, false, false}};
    for (const Row& r : rows) {
        AppSettings settings;
        settings.m_characterSet = r.charset;
        const TerminalCaps caps = TerminalCapsFor(settings);
        EXPECT_EQ(caps.utf8, r.utf8) << static_cast<int>(r.charset);
        EXPECT_EQ(caps.colours256, r.colours) << static_cast<int>(r.charset);
        EXPECT_EQ(caps.trueColour, r.colours) << static_cast<int>(r.charset);
    }
}

TEST(UnicodeTriggers, SevenBitFoldsOnlyAsciiLetters) {
    // The store and the trigger text keep bytes: in the 7-bit set ASCII
    // letters match without regard to case, every other byte only as it is.
    FakeUserInterface ui;
    // %1 in the reply takes the text the * matched.
    FireContext ctx{ui, false};
    CTrigger t("h\xC3\xA9llo *", "got %1", "");
    EXPECT_EQ(t.Fire("H\xC3\xA9LLO w\xC3\xB6rld", ctx),
              std::vector<std::string>{"got w\xC3\xB6rld"});
    // The subject differs from the pattern in a byte of 0x80 or above, which is compared exactly,
    // so nothing fires.
    EXPECT_TRUE(t.Fire("h\xC3\x89llo world", ctx).empty());
}

} // namespace
