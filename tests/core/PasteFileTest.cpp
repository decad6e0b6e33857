/*
 * Tests for PasteFile. The fixture connects a PasteTarget whose send and show callbacks collect
 * pieces into vectors, plus an optional progress callback. The cases check the pieces that are
 * sent and shown and the extra line feed shown at the end. They also cover line-end conversion,
 * the 2047-byte piece limit, a CR falling at a read-chunk boundary, open errors, and stopping the
 * paste from the progress callback.
 */
#include "connection/PasteFile.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PasteFileTest : public ScratchDirTest {
protected:
    // A new target is built on each call, and progress stays empty unless a test sets it first.
    PasteResult Paste(const std::string& path) {
        PasteTarget target;
        target.send = [this](std::string_view p) { sent.emplace_back(p); };
        target.show = [this](std::string_view p) { shown.emplace_back(p); };
        target.progress = progress;
        return PasteFile(path, target);
    }

    std::vector<std::string> sent;
    std::vector<std::string> shown;
    std::function<bool(std::uint64_t, std::uint64_t)> progress;
};

// Show gets every sent piece plus one closing line feed.
TEST_F(PasteFileTest, EachLineIsSentAndShownThenOneLineEnd) {
    const std::string path = Path("three.txt");
    WriteBytes(path, "say hello\nnorth\nlook\n");
    const PasteResult r = Paste(path);
    EXPECT_EQ(r.pieces, 3);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(sent, (std::vector<std::string>{"say hello\n", "north\n", "look\n"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"say hello\n", "north\n", "look\n", "\n"}));
}

TEST_F(PasteFileTest, PiecesAtTheLengthLimit) {
    const std::string a2047(2047, 'a');
    struct Case {
        std::string name;
        std::string file;
        std::vector<std::string> pieces;
    };
    // A 2046-byte line plus its LF makes a 2047-byte piece; a 2047-byte line sends its LF as a
    // piece of its own. 5000 bytes go out as 2047, 2047 and 906 plus LF. CR LF arrives as LF,
    // while a lone CR stays. After a NUL, "ab" is sent and "cd" is not. An empty file sends
    // nothing but still shows the closing line feed.
    const Case cases[] = {
        {"last line without line feed", "one\ntwo", {"one\n", "two"}},
        {"line of 2046 fits with its line feed",
         std::string(2046, 'a') + "\n",
         {std::string(2046, 'a') + "\n"}},
        {"line of 2047 leaves its line feed alone", a2047 + "\n", {a2047, "\n"}},
        {"line of 5000 in pieces of 2047",
         std::string(5000, 'a') + "\n",
         {a2047, a2047, std::string(5000 - 2 * 2047, 'a') + "\n"}},
        {"two-byte line ends arrive as line feeds", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"a lone carriage return stays", "a\rb\n", {"a\rb\n"}},
        {"carriage return at the limit before a line feed",
         std::string(2046, 'a') + "\r\n",
         {std::string(2046, 'a') + "\n"}},
        {"empty lines", "\n\n", {"\n", "\n"}},
        {"a NUL ends what its piece sends", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        sent.clear();
        shown.clear();
        const std::string path = Path("case.txt");
        WriteBytes(path, c.file);
        const PasteResult r = Paste(path);
        EXPECT_FALSE(r.error) << c.name;
        EXPECT_EQ(sent, c.pieces) << c.name;
        std::vector<std::string> expectShown = c.pieces;
        expectShown.push_back("\n");
        EXPECT_EQ(shown, expectShown) << c.name;
    }
}

TEST_F(PasteFileTest, LargeFileAcrossReadChunksKeepsEveryByte) {
    std::string file;
    // Lines where i % 3 is non-zero end in CR LF and the rest in LF; every one must arrive as a
    // single piece ending in LF.
    for (int i = 0; i < 20000; ++i)
        file += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
    const std::string path = Path("big.txt");
    WriteBytes(path, file);
    Paste(path);
    std::string joined;
    for (const auto& p : sent)
        joined += p;
    std::string expected;
    for (int i = 0; i < 20000; ++i)
        expected += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(sent.size(), 20000u);
}

TEST_F(PasteFileTest, CarriageReturnAtTheEndOfAReadChunkStillPairsWithItsLineFeed) {
    // The reader takes the file in 64 KiB chunks; the CR is the last byte of
    // the first one.
    const std::string path = Path("edge.txt");
    // 65535 a's plus the CR make exactly 65536 bytes; the trailing "b\r" checks that a lone CR at
    // the end of the file is kept.
    WriteBytes(path, std::string(65535, 'a') + "\r\nb\r");
    Paste(path);
    std::string joined;
    for (const auto& p : sent)
        joined += p;
    EXPECT_EQ(joined, std::string(65535, 'a') + "\nb\r");
}

TEST_F(PasteFileTest, OpenErrorSendsNothing) {
    struct Case {
        std::string path;
        std::string message;
    };
    // Passing the scratch folder itself as the path gives the access error, not the not-found one.
    const Case cases[] = {
        {Path("missing.txt"), "Error opening file for Pasting:\nFile not found."},
        {m_dir, "Error opening file for Pasting:\nThe File could not be accessed."},
    };
    for (const Case& c : cases) {
        const PasteResult r = Paste(c.path);
        EXPECT_EQ(r.error, c.message);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(PasteFileTest, ProgressCountsBytesAndCanStopThePaste) {
    const std::string path = Path("five.txt");
    WriteBytes(path, "1\n2\n3\n4\n5\n");
    std::vector<std::uint64_t> done;
    // The file has 10 bytes, and the callback is called with 2 and then 4. Returning false at 4
    // stops the paste after two pieces.
    progress = [&](std::uint64_t d, std::uint64_t total) {
        EXPECT_EQ(total, 10u);
        done.push_back(d);
        return d < 4;
    };
    const PasteResult r = Paste(path);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(done, (std::vector<std::uint64_t>{2, 4}));
    EXPECT_EQ(sent, (std::vector<std::string>{"1\n", "2\n"}));
    // The output still gets its closing line end.
    EXPECT_EQ(shown.back(), "\n");
}

} // namespace
