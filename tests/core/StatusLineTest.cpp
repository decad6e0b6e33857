#include "FakeUserInterface.h"
#include "TextSinks.h"

#include "connection/ConnectionText.h"
#include "connection/IncomingPipeline.h"
#include "display/CharacterCoding.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "display/StatusLineWrap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Rows(const std::string& wrapped) {
    std::vector<std::string> rows;
    std::istringstream in(wrapped);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    return rows;
}

TEST(StatusLineText, KeepsTheWordsAndEndsWithOneLineFeed) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"%%% Connecting to 10.0.0.1 on port 4000\n", "%%% Connecting to 10.0.0.1 on port 4000\n"},
        {"%%% Disconnected from server.\n", "%%% Disconnected from server.\n"},
        {"%%% Error Connecting: Connection refused", "%%% Error Connecting: Connection refused\n"},
        {"%%% Is anyone there?\r\n", "%%% Is anyone there?\n"},
        {"%%% Done!  \n\n", "%%% Done!\n"},
        {"%%% Secure connection: TLSv1.3, AES\n", "%%% Secure connection: TLSv1.3, AES\n"},
        {"%%% << IAC WILL ECHO\n", "%%% << IAC WILL ECHO\n"},
        {"%%% >> IAC DO ECHO", "%%% >> IAC DO ECHO\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusLineText(c.in), c.out) << c.in;
}

// Each case: text, width, the rows it takes.
struct WrapCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> rows;
};

class WrapStatusLineTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapStatusLineTest, BreaksOnlyBetweenWords) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(Rows(WrapStatusLine(c.text, c.width, CharacterSet::Utf8)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapStatusLineTest,
    ::testing::Values(
        WrapCase{"FitsOnOneRow", "%%% Connected to a on port 1.\n", 80,
                 {"%%% Connected to a on port 1."}},
        // Exactly as wide as the row: no break, no empty row.
        WrapCase{"ExactlyTheWidth", "%%% abc de.\n", 11, {"%%% abc de."}},
        WrapCase{"BreaksAtTheLastSpaceThatFits",
                 "%%% This server also offers a secure connection on port 4001.\n", 20,
                 {"%%% This server also", "offers a secure", "connection on port", "4001."}},
        // The spaces at a break go; spaces inside a row stay.
        WrapCase{"NoRowStartsWithASpace", "%%% one  two   three.\n", 8,
                 {"%%% one", "two", "three."}},
        WrapCase{"OnlyAWordWiderThanARowIsCut", "%%% abcdefghijkl end.\n", 5,
                 {"%%%", "abcde", "fghij", "kl", "end."}},
        // Columns are display columns: a wide character takes two, a
        // combining mark none and stays with its letter.
        WrapCase{"WideCharactersCountTwo", "%%% \xE4\xBD\xA0\xE5\xA5\xBD ab.\n", 7,
                 {"%%%", "\xE4\xBD\xA0\xE5\xA5\xBD", "ab."}},
        WrapCase{"MarksStayWithTheirLetter", "e\xCC\x81\xCC\x81xy", 1,
                 {"e\xCC\x81\xCC\x81", "x", "y"}},
        WrapCase{"EachLineOfATextIsWrappedOnItsOwn", "%%% a b\r\n%%% c d\n", 5,
                 {"%%% a", "b", "%%% c", "d"}}),
    [](const auto& info) { return info.param.name; });

TEST(WrapStatusLine, SevenBitCountsOnlyWhatItShows) {
    // Bytes of 0x80 and above are dropped from a 7-bit display, so they
    // take no column there.
    EXPECT_EQ(Rows(WrapStatusLine("ab\xC3\xA9 cd", 5, CharacterSet::SevenBit)),
              std::vector<std::string>{"ab\xC3\xA9 cd"});
    EXPECT_EQ(Rows(WrapStatusLine("ab\xC3\xA9 cd", 5, CharacterSet::Utf8)),
              (std::vector<std::string>{"ab\xC3\xA9", "cd"}));
}

// The whole road into a real store, with wrap settings that would cut
// server text anywhere.
class StatusLineStoreTest : public ::testing::Test {
protected:
    StatusLineStoreTest() {
        store.Settings().wrapToScreen = true;
        store.Settings().screenColumns = 30;
        store.Settings().wordWrap = false;
        store.Settings().indentWrapped = true;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = store.Buffer().LineCount() - 1; i >= 0; --i)
            lines.emplace_back(store.Buffer().Line(i));
        return lines;
    }

    FakeUserInterface ui;
    StoreOutput store;
    TextOutput text{store, ui};
};

TEST_F(StatusLineStoreTest, StatusLinesWrapAtSpacesWhateverTheWrapSettings) {
    text.ShowStatus("%%% This server also offers a secure connection on port 4001: tick it\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"%%% This server also offers a",
                                                 "secure connection on port",
                                                 "4001: tick it"}));
    // Server text in the same window still wraps as the settings say.
    store.AddText("0123456789012345678901234567890123\n");
    EXPECT_EQ(store.Buffer().Line(1), "012345678901234567890123456789");
    EXPECT_EQ(store.Buffer().Line(0), "  0123");
}

TEST_F(StatusLineStoreTest, AStatusLineNeverContinuesAPrompt) {
    store.AddText("HP:0> ");
    text.ShowStatus(StatusLine::Closed());
    store.AddText("> ");
    text.ShowStatus(StatusLine::ConnectingResolved("10.0.0.1", 4000));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"HP:0> ", "%%% Disconnected from server.",
                                                 "> ", "%%% Connecting to 10.0.0.1 on",
                                                 "port 4000"}));
    // The next text starts a row of its own too.
    EXPECT_TRUE(store.IsNewestLineComplete());
}

TEST_F(StatusLineStoreTest, TheCharacterSetNoticeDoesNotContinueThePrompt) {
    SessionCharset charset(CharacterSet::Automatic);
    IncomingPipeline pipeline(text);
    pipeline.SetCharset(&charset);
    FireContext ctx{ui, false};
    store.Settings().charset = CharacterSet::Automatic;
    pipeline.HandleBlock("caf\xE9> ", nullptr, ctx);
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "caf\xE9> ");
    EXPECT_EQ(lines[1].rfind("%%% The server sends text", 0), 0u) << lines[1];
}

// The log is written in one kind of line end: the server's.
class LogLineEndTest : public ::testing::Test {
protected:
    FakeUserInterface ui;
    RecordingOutput output;
    RecordingLog log;
    TextOutput text{output, ui};
};

TEST_F(LogLineEndTest, TheWindowsOwnLineEndsFollowTheServers) {
    text.SetLog(&log);
    // Before the server has ended a line: CR LF, the telnet line end.
    text.ShowText("look\n");
    text.ShowStatus("%%% Connected to a on port 1.\n");
    EXPECT_EQ(log.written, "look\r\n%%% Connected to a on port 1.\r\n");

    log.written.clear();
    text.NoteServerText("You see a door.\nHP:10> ");
    text.ShowText("north\n");
    output.newestComplete = false;
    text.ShowStatus("%%% Disconnected from server.\n");
    EXPECT_EQ(log.written, "north\n\n%%% Disconnected from server.\n");

    log.written.clear();
    text.NoteServerText("Old style.\n\rHP:10> ");
    // A line feed at the very end of a read may be half of LF CR: it tells nothing.
    text.NoteServerText("More\n");
    text.ShowText("macro\r\nline\n");
    EXPECT_EQ(log.written, "macro\n\rline\n\r");
}

TEST_F(LogLineEndTest, ServerTextIsLoggedAsItCame) {
    text.SetLog(&log);
    text.WriteLog("a\nb\r\n");
    EXPECT_EQ(log.written, "a\nb\r\n");
}

} // namespace
