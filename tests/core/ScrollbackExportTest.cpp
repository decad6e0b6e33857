/*
 * Tests exporting the scrollback store as plain text and as an HTML page, and writing a whole file
 * to disk. Text enters through OutputBuffer::AddText in a chosen character set. The export must
 * show it as the window does: escape sequences removed and bytes read per character set, and in
 * HTML every server character escaped and colours turned into styled spans.
 */
#include "display/ScrollbackExport.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>


namespace {

const UserColours kColours(kLightGrey, kBlack);

// Fills a fresh store with one block read in the given character set.
OutputBuffer Store(std::string_view text, CharacterSet charset = CharacterSet::SevenBit) {
    OutputBuffer buffer;
    TextSettings s;
    s.charset = charset;
    buffer.AddText(text, s);
    return buffer;
}

// The part of the page between <pre ...> and </pre>.
std::string PreText(const std::string& page) {
    const auto open = page.find("<pre");
    // start lands just past the '>' that closes the opening pre tag, so any attributes on it are
    // skipped.
    const auto start = page.find('>', open) + 1;
    return page.substr(start, page.find("</pre>") - start);
}

// Lines come out oldest first, and each ends in a newline even when it was stored unfinished.
// 7-bit drops bytes above 127, Automatic reads a lone 0xE9 as Windows-1252 and writes it as UTF-8,
// and a bare escape byte shows as a space.
TEST(ScrollbackExport, PlainTextIsTheShownLinesOldestFirst) {
    struct Case {
        const char* stored;
        CharacterSet charset;
        const char* expected;
    } cases[] = {
        {"one\n\x1b[31mtwo\x1b[0m\nthree", CharacterSet::SevenBit, "one\ntwo\nthree\n"},
        {"caf\xc3\xa9\n", CharacterSet::SevenBit, "caf\n"},
        {"caf\xc3\xa9\n", CharacterSet::Utf8, "caf\xc3\xa9\n"},
        {"caf\xe9\n", CharacterSet::Automatic, "caf\xc3\xa9\n"},
        {"a\x1b" "b\n", CharacterSet::SevenBit, "a b\n"},
        {"", CharacterSet::SevenBit, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ScrollbackPlainText(Store(c.stored, c.charset), c.charset), c.expected);
    }
}

TEST(ScrollbackExport, HtmlEscapesEverythingTheServerSent) {
    EXPECT_EQ(HtmlEscape("<b>&\"'x"), "&lt;b&gt;&amp;&quot;&#39;x");
    const std::string page =
        ScrollbackHtml(Store("<script>alert('x')</script> & \"q\"\n"), CharacterSet::SevenBit,
                       kColours, "<Orcs & \"Elves\">");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("<title>&lt;Orcs &amp; &quot;Elves&quot;&gt;</title>"), std::string::npos);
    EXPECT_EQ(PreText(page),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;\n");
}

// Bold red becomes bright #ff0000. A run with only a background colour takes the user's light grey
// foreground. Text with the default colours carries no span, though the default pair still appears
// elsewhere on the page.
TEST(ScrollbackExport, HtmlKeepsTheColours) {
    const std::string page = ScrollbackHtml(
        Store("plain \x1b[1;31mred\x1b[0m back\n\x1b[44mon blue\n"), CharacterSet::SevenBit,
        kColours, "w");
    EXPECT_EQ(PreText(page),
              "plain <span style=\"color:#ff0000;background:#000000\">red</span> back\n"
              "<span style=\"color:#c0c0c0;background:#000080\">on blue</span>\n");
    EXPECT_NE(page.find("color:#c0c0c0;background:#000000\">"), std::string::npos);
}

class ScrollbackFileTest : public ScratchDirTest {};

// WriteWholeFile returns an empty string on success, replaces the old content and leaves no
// ".part" file behind. A missing folder gives a message containing "Unable to create".
TEST_F(ScrollbackFileTest, WritesThroughAFileBeside) {
    const std::string path = Path("scroll.txt");
    EXPECT_EQ(WriteWholeFile(path, "old"), "");
    EXPECT_EQ(WriteWholeFile(path, "new text\n"), "");
    EXPECT_EQ(ReadBytes(path), "new text\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    const std::string message = WriteWholeFile(Path("no/such.txt"), "x");
    EXPECT_NE(message.find("Unable to create"), std::string::npos) << message;
}

} // namespace
