/*
 * Tests ScrollbackText, the accessible text mirrored from the scrollback store, and LineAnnouncer,
 * which chooses what to read aloud each frame. The Output helper feeds blocks to OutputBuffer and
 * passes what each block touched to ScrollbackText::Added. Start copies the whole store, and each
 * Sync returns a Change that removes old lines from the start, cuts a tail and appends new text.
 * The tests replay every Change on a reader's copy, compare it with text rebuilt from the store,
 * and check how offsets map to grid points, words and selections.
 */
#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/LineAnnouncer.h"
#include "display/OutputBuffer.h"
#include "display/ScrollbackText.h"
#include "display/Selection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// A store with its accessible text and announcer, fed as the output window
// feeds them.
struct Output {
    OutputBuffer buffer;
    ScrollbackText text;
    LineAnnouncer announcer;
    // Applies to every Add; tests change wrapping and character set before adding anything.
    TextSettings settings;

    // Each block goes into the store first. The rows it touched are recorded for the next Sync,
    // and when echo is set the announcer also marks them as local echo.
    void Add(std::string_view block, bool echo = false) {
        const ScrollbackText::Touched touched = text.Added(buffer.AddText(block, settings));
        if (echo)
            announcer.MarkEcho(touched);
    }
    // The whole mirrored text, from offset 0 to its length.
    std::string All() const { return text.Text(0, text.Length()); }
};

// The text the store holds, built line by line from the store itself: in
// 7-bit each byte as its Latin-1 character, otherwise as the display reads it.
std::string TextOfStore(const OutputBuffer& buffer,
                        CharacterSet charset = CharacterSet::SevenBit) {
    std::string out;
    // Index LineCount()-1 is the oldest line, so counting down builds the text oldest first.
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        std::string line =
            StripEscapes(buffer.Line(i), 0, std::string::npos, GrammarFor(charset));
        // In 7-bit each byte becomes the Unicode character of the same value, written as UTF-8.
        if (charset == CharacterSet::SevenBit) {
            std::string latin1;
            for (char c : line)
                AppendUtf8(latin1, static_cast<unsigned char>(c));
            line = latin1;
        } else {
            line = DisplayTextUtf8(line, charset);
        }
        // Control bytes left after stripping escapes, such as tabs, read as spaces.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        out += line;
        // Only an unfinished newest line goes without a line end.
        if (i > 0 || buffer.IsNewestLineComplete())
            out += '\n';
    }
    return out;
}

// What a reader knows after applying a change to what it knew before; fails
// the test when the change does not fit the text it claims to change.
// The texts are UTF-8; offsets count characters.
void Apply(std::string& known, const ScrollbackText::Change& change) {
    // Order matters: removedAtStart comes off first, and tailFrom then counts characters in what
    // remains.
    ASSERT_EQ(known.compare(0, change.removedAtStart.size(), change.removedAtStart), 0);
    known.erase(0, change.removedAtStart.size());
    ASSERT_LE(change.tailFrom, ScrollbackText::CharacterCount(known));
    std::size_t tail = 0;
    // Walks tailFrom characters by skipping UTF-8 continuation bytes. For "h\xC3\xA9llo" with
    // tailFrom 2, the steps land on byte 1 and then byte 3, so the tail is "llo".
    for (int n = 0; n < change.tailFrom; ++n)
        for (++tail; tail < known.size() && (static_cast<unsigned char>(known[tail]) & 0xC0) == 0x80;)
            ++tail;
    // The tail the change claims to remove must be exactly what the reader holds there.
    ASSERT_EQ(known.substr(tail), change.removedTail);
    known.resize(tail);
    known += change.inserted;
}

TEST(ScrollbackTextTest, AReaderApplyingEveryChangeKeepsTheStoresTextThroughAFullWrappingStore) {
    // Random blocks: lines cut anywhere, colour sequences, erases, tabs,
    // CR LF split between blocks, long lines that wrap, and local output that
    // continues an unfinished line; synced at random moments, as frames fall.
    // Outside 7-bit, wide characters, combining marks, bytes that are not
    // UTF-8 and 256-colour sequences join them, and changes of an
    // unfinished line can part inside a character.
    std::mt19937 rng(18);
    const std::vector<std::string> ascii = {
        "You see a troll.", "\x1b[1;31m", "\x1b[0m", "\r\n", "\n", "\r", "\t", "\x1b[2K",
        "\x1b[1K", "> ", "\x1b[2J", "word ", "averyveryverylongwordwithoutspaces",
        "\x1b", "x",  "It is raining. "};
    std::vector<std::string> unicode = ascii;
    for (const char* p : {"h\xC3\xA9llo ", "\xE4\xBD\xA0\xE5\xA5\xBD", "e\xCC\x81",
                          "\xD0\x9F\xD1\x80\xD0\xB8 ", "\xE9", "\xC3", "\x1b[38;5;214m",
                          "\x1b[38;2;255;136;0m", "\xF0\x9F\x99\x82"})
        unicode.push_back(p);
    // Bit 0 of mode turns on word wrap, bit 1 the indenting of wrapped rows, and bit 2 the
    // Automatic set with the wider piece list, so all eight combinations run.
    for (int mode = 0; mode < 8; ++mode) {
        const CharacterSet charset = mode & 4 ? CharacterSet::Automatic : CharacterSet::SevenBit;
        const std::vector<std::string>& pieces = mode & 4 ? unicode : ascii;
        Output out;
        out.settings.wordWrap = mode & 1;
        out.settings.indentWrapped = mode & 2;
        out.settings.wrapToScreen = true;
        out.settings.screenColumns = 30;
        out.settings.charset = charset;
        out.Add("before the reader looked\n");
        // Start comes after one line is already stored, so the reader begins with text it never
        // saw as a Change.
        out.text.Start(out.buffer, charset);
        std::string known = out.All();
        ASSERT_EQ(known, TextOfStore(out.buffer, charset));
        for (int block = 0; block < 1500; ++block) {
            std::string text;
            const int n = std::uniform_int_distribution<int>(1, 8)(rng);
            for (int i = 0; i < n; ++i)
                text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
            out.Add(text);
            // EndLine is called on the store directly, outside Add, so Sync must find that change
            // without Added having been told of it.
            if (block % 97 == 0)
                out.buffer.EndLine();
            // About one block in four is followed by a Sync, so changes pile up across several
            // blocks between frames.
            if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
                Apply(known, out.text.Sync(out.buffer));
                ASSERT_EQ(known, TextOfStore(out.buffer, charset))
                    << "mode " << mode << " block " << block;
                ASSERT_EQ(out.All(), known);
                ASSERT_EQ(out.text.Length(), ScrollbackText::CharacterCount(known));
            }
        }
        // By the end the store has filled and wrapped, and the mirror holds the same number of
        // lines.
        EXPECT_EQ(out.buffer.LineCount(), OutputBuffer::kMaxLines);
        EXPECT_EQ(out.text.LineCount(), OutputBuffer::kMaxLines);
    }
}

// Each case mirrors the before blocks with Start, adds the frame's blocks and checks the single
// Change that Sync returns. tailFrom is where the kept text ends: 4 after "one\n" when text is
// only appended, 0 when an erase rewrites the unfinished "abc".
TEST(ScrollbackTextTest, ChangesOfOneFrame) {
    struct Case {
        const char* name;
        std::vector<std::string> before; // mirrored when the reader looked
        std::vector<std::string> frame;  // arrived during the frame
        std::string removedAtStart, removedTail, inserted;
        int tailFrom;
    };
    const std::vector<Case> cases = {
        {"new lines are appended", {"one\n"}, {"two\nthr", "ee\n"}, "", "", "two\nthree\n", 4},
        {"an unfinished line is continued", {"Name: "}, {"Bob\n"}, "", "", "Bob\n", 6},
        {"a line end alone completes the line", {"prompt>"}, {"\r\n"}, "", "", "\n", 7},
        {"an erase rewrites the unfinished line", {"abc"}, {"\x1b[2Kxy\n"}, "", "abc", "xy\n", 0},
        {"colour sequences are not text", {"a"}, {"\x1b[1;31mb\x1b[0m\n"}, "", "", "b\n", 1},
        {"nothing new, nothing changed", {"a\n"}, {}, "", "", "", 2},
    };
    for (const Case& c : cases) {
        Output out;
        for (const std::string& b : c.before)
            out.Add(b);
        out.text.Start(out.buffer);
        for (const std::string& b : c.frame)
            out.Add(b);
        const ScrollbackText::Change change = out.text.Sync(out.buffer);
        EXPECT_EQ(change.removedAtStart, c.removedAtStart) << c.name;
        EXPECT_EQ(change.removedTail, c.removedTail) << c.name;
        EXPECT_EQ(change.inserted, c.inserted) << c.name;
        EXPECT_EQ(change.tailFrom, c.tailFrom) << c.name;
        // A Change is empty when it neither inserts text nor removes a tail.
        EXPECT_EQ(change.IsEmpty(), c.inserted.empty() && c.removedTail.empty()) << c.name;
    }
}

// At width 10, "hello wor" fits on one row but "world" no longer does. Word wrap moves it down and
// drops the space, so the kept text ends after "hello" at offset 5, " wor" is removed and the new
// rows follow.
TEST(ScrollbackTextTest, WordWrapMovingTheLastWordOfAnUnfinishedLineRewritesItsTail) {
    Output out;
    out.settings.wordWrap = true;
    out.settings.wrapToScreen = true;
    out.settings.screenColumns = 10;
    out.Add("hello wor");
    out.text.Start(out.buffer);
    out.Add("ld again\n");
    const ScrollbackText::Change change = out.text.Sync(out.buffer);
    EXPECT_EQ(change.tailFrom, 5);
    EXPECT_EQ(change.removedTail, " wor");
    EXPECT_EQ(change.inserted, "\nworld\nagain\n");
    EXPECT_EQ(out.All(), "hello\nworld\nagain\n");
}

// The store is full, so the two new lines push out the two oldest.
TEST(ScrollbackTextTest, OldLinesLeaveFromTheStartAndOffsetsFollow) {
    Output out;
    for (int i = 0; i < OutputBuffer::kMaxLines; ++i)
        out.Add("line " + std::to_string(i) + "\n");
    out.text.Start(out.buffer);
    out.text.SetCaret(out.text.LineRange(out.text.FirstSerial() + 3).start + 2);
    out.Add("new A\nnew B\n");
    const ScrollbackText::Change change = out.text.Sync(out.buffer);
    EXPECT_EQ(change.removedAtStart, "line 0\nline 1\n");
    EXPECT_EQ(change.inserted, "new A\nnew B\n");
    // tailFrom counts in the final text; nothing is cut, so it is the new length minus the 12
    // inserted characters.
    EXPECT_EQ(change.tailFrom, out.text.Length() - 12);
    EXPECT_EQ(out.text.Text(0, 7), "line 2\n");
    // The caret stays on the same character: the 'n' of "line 3".
    EXPECT_EQ(out.text.At(out.text.Caret()), 'n');
    EXPECT_EQ(out.text.Text(out.text.Caret() - 2, out.text.Caret() + 4), "line 3");

    // A caret on a line that leaves stays at the start of the text.
    out.text.SetCaret(3);
    out.Add("new C\n");
    out.text.Sync(out.buffer);
    EXPECT_EQ(out.text.Caret(), 0);
}

// 600 lines plus an unfinished one exceed the store, which keeps "unfinished" and the 499 lines
// before it. The oldest kept line is x101, the 102nd line given, and it carries serial 102. Start
// takes everything the store has, so the first Sync reports nothing.
TEST(ScrollbackTextTest, MirrorStartedLateHoldsEverythingAndReportsOnlyWhatFollows) {
    Output out;
    for (int i = 0; i < 600; ++i)
        out.Add("x" + std::to_string(i) + "\n");
    out.Add("unfinished");
    out.text.Start(out.buffer);
    EXPECT_EQ(out.All(), TextOfStore(out.buffer));
    EXPECT_EQ(out.text.FirstSerial(), 102u);
    EXPECT_EQ(out.text.LineText(102), "x101");
    EXPECT_TRUE(out.text.Sync(out.buffer).IsEmpty());
}

// A full store whose every line is one of two rows a wrapped text became.
class FullWrappedStore : public ::testing::Test {
protected:
    // Each text becomes two rows, so 300 texts make 600 rows and the full store keeps the last 250
    // texts whole. Each first row is 60 letters plus a line end (61 characters); each second row
    // is two indent spaces, 39 z's and a line end (42).
    void SetUp() override {
        out.settings.wordWrap = true;
        out.settings.indentWrapped = true;
        for (int i = 0; i < 300; ++i) {
            // 60 + 1 + 39 letters: the word wrap cuts at the space, the
            // indent starts the second row.
            out.Add(std::string(60, 'a' + static_cast<char>(i % 26)) + " \x1b[32m" +
                    std::string(39, 'z') + "\x1b[0m\r\n");
        }
        out.text.Start(out.buffer);
    }
    Output out;
};

TEST_F(FullWrappedStore, LinesAndGridPlacesMapBothWays) {
    ASSERT_EQ(out.buffer.LineCount(), 500);
    ASSERT_EQ(out.text.LineCount(), 500);
    EXPECT_EQ(out.text.Length(), 250 * 61 + 250 * 42);
    for (int line = 0; line < 500; ++line) {
        const std::string stored = StripEscapes(out.buffer.Line(line));
        const int start = out.text.OffsetOf({0, line});
        const TextRange range = out.text.LineAt(start);
        EXPECT_EQ(range.start, start);
        EXPECT_EQ(out.text.Text(range.start, range.end), stored + "\n") << line;
        for (int column : {0, 1, static_cast<int>(stored.size()) - 1}) {
            const int offset = out.text.OffsetOf({column, line});
            EXPECT_EQ(out.text.PointOf(offset), (TextPoint{column, line})) << line;
            EXPECT_EQ(out.text.At(offset), stored[static_cast<std::size_t>(column)]);
        }
        // A column past the text ends at the line end.
        EXPECT_EQ(out.text.OffsetOf({200, line}), range.end - 1);
    }
    EXPECT_EQ(out.text.Text(out.text.OffsetOf({0, 0}), out.text.Length()),
              "  " + std::string(39, 'z') + "\n");
    // Places outside the store: older lines at the start, newer at the end.
    EXPECT_EQ(out.text.OffsetOf({5, 500}), 0);
    EXPECT_EQ(out.text.OffsetOf({5, -1}), out.text.Length());
}

// After a final line end, the end of the text belongs to an empty line of its own, while the row
// before it spans its 42 characters.
TEST_F(FullWrappedStore, TheEndOfTheTextAfterALineEndIsAnEmptyLine) {
    const int end = out.text.Length();
    EXPECT_EQ(out.text.LineAt(end), (TextRange{end, end}));
    EXPECT_EQ(out.text.CharacterAt(end), (TextRange{end, end}));
    EXPECT_EQ(out.text.LineAt(end - 1), (TextRange{end - 42, end}));
    out.Add("HP 20> ");
    out.text.Sync(out.buffer);
    // An unfinished newest line owns the end of the text (the oldest line
    // left to make room for it).
    const int now = out.text.Length();
    EXPECT_EQ(out.text.LineAt(now), (TextRange{now - 7, now}));
    EXPECT_EQ(out.text.Text(now - 7, now), "HP 20> ");
}

// SelectionRange orders the two ends by reading order and turns negative columns into 0. A column
// past a line's end counts as that end, so only the line end and what follows are taken. A line
// below the newest counts as the end of the text.
TEST_F(FullWrappedStore, SelectionsBecomeRangesInReadingOrder) {
    const auto selected = [&](TextPoint start, TextPoint end) {
        const TextRange r = out.text.SelectionRange({start, end});
        return out.text.Text(r.start, r.end);
    };
    const std::string z = std::string(39, 'z');
    // Line 1 is the first row of the newest text: 60 letters; line 0 its
    // indented second row.
    const std::string top = StripEscapes(out.buffer.Line(1));
    struct Case {
        const char* name;
        TextPoint start, end;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"nothing selected", {4, 1}, {4, 1}, ""},
        {"within a line", {2, 0}, {5, 0}, "zzz"},
        {"within a line, dragged leftwards", {5, 0}, {2, 0}, "zzz"},
        {"across a line end", {58, 1}, {4, 0}, top.substr(58) + "\n  zz"},
        {"across, dragged upwards", {4, 0}, {58, 1}, top.substr(58) + "\n  zz"},
        {"from past a line's end", {90, 1}, {1, 0}, "\n "},
        {"negative columns count as 0", {-3, 0}, {2, 0}, "  "},
        {"below the newest line", {38, 0}, {0, -1}, "zzz\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selected(c.start, c.end), c.expected) << c.name;
}

// A word's range runs from its start to the next word's start, taking the signs, spaces and line
// ends between them. "x-ray" splits at the hyphen. The whole text is 32 characters, and at offset
// 32 the range is empty.
TEST(ScrollbackTextTest, WordsRunFromOneWordStartToTheNext) {
    Output out;
    out.Add("  Hello, world! don't\n\nx-ray 42\n");
    out.text.Start(out.buffer);
    const std::string all = out.All();
    struct Case {
        int offset;
        std::string word;
    };
    const std::vector<Case> cases = {
        {0, "  "},               // before the first word
        {2, "Hello, "},          // a word takes the signs and spaces after it
        {6, "Hello, "},
        {8, "Hello, "},
        {9, "world! "},
        {16, "don't\n\n"},       // across the empty line to the next word
        {19, "don't\n\n"},       // the quote inside a word is part of it
        {23, "x-"},
        {24, "x-"},
        {25, "ray "},
        {29, "42\n"},
        {31, "42\n"},
    };
    for (const Case& c : cases) {
        const TextRange r = out.text.WordAt(c.offset);
        EXPECT_EQ(all.substr(static_cast<std::size_t>(r.start),
                             static_cast<std::size_t>(r.end - r.start)),
                  c.word)
            << "offset " << c.offset;
    }
    EXPECT_EQ(out.text.WordAt(out.text.Length()), (TextRange{32, 32}));
}

// Each case stores one line in a character set and reads it back as the window shows it. Length
// counts characters plus one for the line end, so a three-byte replacement character counts as
// one.
TEST(ScrollbackTextTest, ServerTextReadsAsTheWindowShowsItInEachCharacterSet) {
    struct Case {
        const char* name;
        CharacterSet charset;
        std::string stored, read;
    };
    const std::vector<Case> cases = {
        {"7-bit: 8-bit bytes dropped, as shown", CharacterSet::SevenBit,
         "caf\xE9 \x1b[1;31mred\x1b[0m", "caf red"},
        {"automatic: UTF-8, and a stray byte as Windows-1252", CharacterSet::Automatic,
         "h\xC3\xA9 caf\xE9 \x93q\x94", "h\xC3\xA9 caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"UTF-8: a stray byte is a replacement character", CharacterSet::Utf8, "caf\xE9",
         "caf\xEF\xBF\xBD"},
        {"Windows-1252: UTF-8 bytes are two characters", CharacterSet::Windows1252, "\xC3\xA9",
         "\xC3\x83\xC2\xA9"},
        {"256-colour, 24-bit and OSC sequences are not text", CharacterSet::Automatic,
         "\x1b[38;5;214mo\x1b[48;2;1;2;3mk\x1b]0;title\x07!\x1b[?25l", "ok!"},
        {"C1 controls are not shown", CharacterSet::Utf8, "a\xC2\x85" "b", "ab"},
    };
    for (const Case& c : cases) {
        Output out;
        out.settings.charset = c.charset;
        out.Add(c.stored + "\n");
        out.text.Start(out.buffer, c.charset);
        EXPECT_EQ(out.All(), c.read + "\n") << c.name;
        EXPECT_EQ(out.text.Length(), ScrollbackText::CharacterCount(c.read) + 1) << c.name;
    }
}

TEST(ScrollbackTextTest, WideCharactersAndCombiningMarksMapToTheirGridColumns) {
    // a, two wide characters, e with a combining acute, z:
    // characters 0-5 stand at columns 0, 1, 3, 5, 6, 6.
    Output out;
    out.settings.charset = CharacterSet::Utf8;
    out.Add("a\xE4\xBD\xA0\xE5\xA5\xBD" "e\xCC\x81z\n");
    out.text.Start(out.buffer, CharacterSet::Utf8);
    ASSERT_EQ(out.text.Length(), 7);
    EXPECT_EQ(out.text.At(1), U'\u4F60');
    EXPECT_EQ(out.text.At(4), U'\u0301');
    // The line end after z stands at column 7; the zero-width mark shares column 6 with the z that
    // follows it.
    const std::vector<int> columns = {0, 1, 3, 5, 6, 6, 7};
    for (int offset = 0; offset < 7; ++offset)
        EXPECT_EQ(out.text.PointOf(offset), (TextPoint{columns[offset], 0})) << offset;
    // A column names the first character that starts there or after it.
    const std::vector<std::pair<int, int>> offsetOfColumn = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 6}, {40, 6}};
    // Column 2 is the right half of the first wide character, so it resolves to the next one at
    // offset 2; columns past the text give offset 6, the line end.
    for (const auto& [column, offset] : offsetOfColumn)
        EXPECT_EQ(out.text.OffsetOf({column, 0}), offset) << "column " << column;
    const TextRange r = out.text.SelectionRange({{5, 0}, {7, 0}});
    EXPECT_EQ(out.text.Text(r.start, r.end), "e\xCC\x81z");
}

TEST(ScrollbackTextTest, SelectionsReadAsTheClipboardCopiesThem) {
    // Mixed scripts wrapped at 17 columns: every selection's range in the
    // text holds what the clipboard gets, line ends aside.
    Output out;
    out.settings.charset = CharacterSet::Automatic;
    out.settings.wrapToScreen = true;
    out.settings.screenColumns = 17;
    out.settings.wordWrap = true;
    const std::vector<std::string> lines = {
        "h\xC3\xA9llo w\xC3\xB6rld \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x9C\x93 "
        "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0",
        "\x1b[38;5;214mcaf\xE9\x1b[0m na\xCC\x88ive \xE4\xBD\xA0x\xE5\xA5\xBDy",
        "plain ascii text that wraps",
    };
    for (int i = 0; i < 20; ++i)
        out.Add(lines[static_cast<std::size_t>(i) % lines.size()] + "\r\n");
    out.Add("HP> \xE4\xBD\xA0");
    out.text.Start(out.buffer, CharacterSet::Automatic);
    std::mt19937 rng(16);
    const int count = out.buffer.LineCount();
    for (int i = 0; i < 400; ++i) {
        auto point = [&] {
            // Columns start at -1 so that some points fall before a row begins; lines always stay
            // inside the store.
            return TextPoint{std::uniform_int_distribution<int>(-1, 19)(rng),
                             std::uniform_int_distribution<int>(0, count - 1)(rng)};
        };
        const TextSelection selection{point(), point()};
        std::string clipboard = SelectionText(out.buffer, selection, CharacterSet::Automatic);
        // SelectionText ends lines with CR LF; dropping each CR leaves the bare line ends that the
        // mirrored text uses.
        for (std::size_t at; (at = clipboard.find("\r\n")) != std::string::npos;)
            clipboard.erase(at, 1);
        const TextRange r = out.text.SelectionRange(selection);
        ASSERT_EQ(out.text.Text(r.start, r.end), clipboard)
            << "from " << selection.start.column << "," << selection.start.line << " to "
            << selection.end.column << "," << selection.end.line;
    }
}

// Words here are cut by Unicode letters: each Cyrillic word takes its sign and space, and the two
// CJK characters form one word with the line end. Offsets 8 and 13 count characters, not bytes.
TEST(ScrollbackTextTest, WordsOfOtherScriptsAndARewriteInsideACharacter) {
    Output out;
    out.settings.charset = CharacterSet::Utf8;
    // "Привет, мир! 你好"
    out.Add("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
            "\xE4\xBD\xA0\xE5\xA5\xBD\n");
    out.text.Start(out.buffer, CharacterSet::Utf8);
    const std::vector<std::pair<int, std::string>> words = {
        {0, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "},
        {8, "\xD0\xBC\xD0\xB8\xD1\x80! "},
        {13, "\xE4\xBD\xA0\xE5\xA5\xBD\n"},
    };
    for (const auto& [offset, word] : words) {
        const TextRange r = out.text.WordAt(offset);
        EXPECT_EQ(out.text.Text(r.start, r.end), word) << offset;
    }

    // An unfinished "a\u00E9" erased and rewritten as "a\u00E8": the UTF-8
    // forms share a byte, the texts only the "a".
    out.Add("a\xC3\xA9");
    out.text.Sync(out.buffer);
    out.Add("\x1b[2Ka\xC3\xA8\n");
    // The change is measured in whole characters, so the lead byte shared by the two UTF-8 forms
    // keeps nothing of the old character; only "a" survives.
    const ScrollbackText::Change change = out.text.Sync(out.buffer);
    EXPECT_EQ(change.tailFrom, 17); // after the first line and the "a"
    EXPECT_EQ(change.removedTail, "\xC3\xA9");
    EXPECT_EQ(change.inserted, "\xC3\xA8\n");
}

// Frames as the window makes them: blocks with their source, then one
// announcement per frame.
struct Block {
    std::string text;
    // Marks the block as local output, which the announcer leaves out unless the screen reader
    // setting is on.
    bool echo = false;
};

// Adds every block in order, then hands one Sync's Change to Frame along with the setting and the
// time in milliseconds. Frame returns the pieces to read, each with its character offset.
std::vector<LineAnnouncer::Piece> RunFrame(Output& out, const std::vector<Block>& blocks,
                                           bool screenReader, std::int64_t nowMs) {
    for (const Block& b : blocks)
        out.Add(b.text, b.echo);
    return out.announcer.Frame(out.text, out.text.Sync(out.buffer), screenReader, nowMs);
}

using Pieces = std::vector<LineAnnouncer::Piece>;

} // namespace

// Lets gtest print a Piece as {offset, "text"} in failure messages.
void PrintTo(const LineAnnouncer::Piece& p, std::ostream* os) {
    *os << "{" << p.offset << ", \"" << p.text << "\"}";
}

namespace {

// Each case runs its frames on one mirror; a piece's offset is where it starts in the text, such
// as 7 after "a\n" and the echoed "look\n". With the setting on, a line repeating the last one
// read within a second is skipped and restarts that second. So spam at 800 and 1600 stays quiet,
// at 2700 it is read again, and a half line "a" continued as "bc" is no repeat of "ab".
TEST(LineAnnouncerTest, WhatEachFrameReads) {
    struct Frame {
        std::vector<Block> blocks;
        std::int64_t ms;
        Pieces expected;
    };
    struct Case {
        const char* name;
        bool screenReader;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {"a burst of one frame is one piece", false,
         {{{{"one\ntwo\n"}, {"three\n"}}, 0, {{0, "one\ntwo\nthree\n"}}}}},
        {"a prompt is read at the end of its frame, the rest of its line later", false,
         {{{{"Name: "}}, 0, {{0, "Name: "}}}, {{{"accepted.\n"}}, 10, {{6, "accepted.\n"}}}}},
        {"local echo is left out and splits the frame", false,
         {{{{"a\n"}, {"look\n", true}, {"b\n"}}, 0, {{0, "a\n"}, {7, "b\n"}}}}},
        {"the screen reader setting reads local echo", true,
         {{{{"a\n"}, {"look\n", true}, {"b\n"}}, 0, {{0, "a\nlook\nb\n"}}}}},
        {"echo finishing a prompt's line is left out", false,
         {{{{"Name: "}}, 0, {{0, "Name: "}}}, {{{"Bob\n", true}}, 5, {}}}},
        {"a repeat within a second is read once", true,
         {{{{"You are hungry.\n"}}, 0, {{0, "You are hungry.\n"}}},
          {{{"You are hungry.\n"}}, 400, {}},
          {{{"You are hungry.\nYou are hungry.\nA rat.\n"}}, 900, {{64, "A rat.\n"}}}}},
        {"repeats keep one another quiet while they come within a second", true,
         {{{{"spam\n"}}, 0, {{0, "spam\n"}}},
          {{{"spam\n"}}, 800, {}},
          {{{"spam\n"}}, 1600, {}},
          {{{"spam\n"}}, 2700, {{15, "spam\n"}}}}},
        {"without the setting repeats are all read", false,
         {{{{"spam\n"}}, 0, {{0, "spam\n"}}}, {{{"spam\n"}}, 100, {{5, "spam\n"}}}}},
        {"a line is a repeat only when all of it is", true,
         {{{{"ab\n"}}, 0, {{0, "ab\n"}}}, {{{"a"}}, 10, {{3, "a"}}}, {{{"bc\n"}}, 20, {{4, "bc\n"}}}}},
    };
    for (const Case& c : cases) {
        Output out;
        out.text.Start(out.buffer);
        int frame = 0;
        for (const Frame& f : c.frames) {
            EXPECT_EQ(RunFrame(out, f.blocks, c.screenReader, f.ms), f.expected)
                << c.name << ", frame " << frame;
            ++frame;
        }
    }
}

// "h\xC3\xA9llo\n" is six characters in seven bytes, so after it and the echoed "look\n" the next
// piece starts at 11.
TEST(LineAnnouncerTest, OffsetsCountCharactersNotBytes) {
    Output out;
    out.settings.charset = CharacterSet::Utf8;
    out.text.Start(out.buffer, CharacterSet::Utf8);
    EXPECT_EQ(RunFrame(out, {{"h\xC3\xA9llo\n"}}, false, 0), (Pieces{{0, "h\xC3\xA9llo\n"}}));
    EXPECT_EQ(RunFrame(out, {{"look\n", true}, {"w\xC3\xB6rld\n"}}, false, 10),
              (Pieces{{11, "w\xC3\xB6rld\n"}}));
}

// The two new lines push out the two oldest; the piece's offset points into the text after that
// removal, so it reaches exactly to the end.
TEST(LineAnnouncerTest, OffsetsOfAFullStoreAreThoseAfterTheOldLinesLeft) {
    Output out;
    for (int i = 0; i < OutputBuffer::kMaxLines; ++i)
        out.Add("old\n");
    out.text.Start(out.buffer);
    const Pieces pieces = RunFrame(out, {{"first new\n"}, {"second new\n"}}, false, 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, "first new\nsecond new\n");
    EXPECT_EQ(out.text.Text(pieces[0].offset, out.text.Length()), pieces[0].text);
}

} // namespace
