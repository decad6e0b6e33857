/*
 * Tests what happens at startup. A command line is trimmed, split into host and port, and resolved
 * against the world list of a CMudDoc: by world name, by host and port, or by adding a new world.
 * Also checked are where the world list file lives, which file is opened, moved or created, and
 * the window titles. CommandLineTest builds a fresh document on a FakeUserInterface for each test,
 * and addWorld fills it directly.
 */
#include "FakeUserInterface.h"
#include "persistence/MudDoc.h"
#include "shell/CommandLine.h"
#include "shell/WindowTitle.h"
#include "shell/WorldListLocation.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    // ui is declared before doc, so it is built before env() passes its address to the document.
    // OnNewDocument leaves the list empty, as the counts in the tests show.
    CommandLineTest() : doc(env()) { doc.OnNewDocument(); }

    CMudDoc::Environment env() {
        CMudDoc::Environment e;
        e.ui = &ui;
        return e;
    }
    // Returns the raw pointer so the tests can compare it with the world a resolution picks.
    CWorld* addWorld(const std::string& name, const std::string& host, std::uint16_t port) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        doc.AddWorld(w);
        return w.get();
    }

    FakeUserInterface ui;
    CMudDoc doc;
};

TEST(CommandLineParse, TrimsLeadingAndTrailingBlanksAndCutsAt259) {
    // Spaces, tabs, CR and LF go from both ends; blanks inside the line stay.
    EXPECT_EQ(TrimCommandLine("  \tmud  4000 \r\n"), "mud  4000");
    EXPECT_EQ(TrimCommandLine("   "), "");
    // A 300-character line is cut to 259.
    EXPECT_EQ(TrimCommandLine(std::string(300, 'x')).size(), 259u);
}

TEST(CommandLineParse, SplitsTrailingDigits) {
    struct Case {
        std::string text, host;
        int port;
        bool valid;
    };
    const Case cases[] = {
        {"mud.example.org 4000", "mud.example.org", 4000, true},
        {"mud.example.org4000", "mud.example.org", 4000, true},
        {"mud \t 23", "mud", 23, true},
        {"4000", "", 4000, true},
        {"127.0.0.1 4000", "127.0.0.1", 4000, true},
        {"lands", "lands", 0, true},
        {"mud 65535", "mud", 65535, true},
        {"mud 65536", "mud", 0, false},
        {"mud 99999999999999999999", "mud", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HostAndPort hp = SplitHostAndPort(c.text);
        EXPECT_EQ(hp.host, c.host);
        EXPECT_EQ(hp.port, c.port);
        EXPECT_EQ(hp.portValid, c.valid);
    }
}

TEST_F(CommandLineTest, EmptyLineAsksForNothing) {
    // A blank line yields no world and no message, so there is nothing to connect or report.
    CommandLineOutcome out = ResolveCommandLine(doc, "  ");
    EXPECT_EQ(out.world, nullptr);
    EXPECT_TRUE(out.message.empty());
}

TEST_F(CommandLineTest, WorldNameInAnyCaseAndWithTrailingBlanks) {
    CWorld* lands = addWorld("Dark Lands", "lands.example.org", 4000);
    // Names match ignoring case and surrounding blanks, and nothing is added.
    EXPECT_EQ(ResolveCommandLine(doc, "dark LANDS").world, lands);
    EXPECT_EQ(ResolveCommandLine(doc, "  Dark Lands   ").world, lands);
    EXPECT_EQ(doc.GetWorldCount(), 1);
}

TEST_F(CommandLineTest, WorldNameTypedInUtf8FindsAWindows1252Name) {
    CWorld* old = addWorld("Caf\xE9 \x80", "old.example", 23);
    CWorld* utf8 = addWorld("Caf\xC3\xA9 \xE2\x9C\x93", "new.example", 23);
    // The typed line is UTF-8. In another case it finds the world stored as Windows-1252 bytes
    // rather than the UTF-8 one.
    EXPECT_EQ(ResolveCommandLine(doc, "caf\xC3\xA9 \xE2\x82\xAC").world, old);
    EXPECT_EQ(ResolveCommandLine(doc, "Caf\xC3\xA9 \xE2\x9C\x93").world, utf8);
    // The raw Windows-1252 bytes still match their own name.
    EXPECT_EQ(ResolveCommandLine(doc, "Caf\xE9 \x80").world, old);
    EXPECT_EQ(doc.GetWorldCount(), 2);
}

TEST_F(CommandLineTest, HostAndPortFindsTheWorldWithBoth) {
    addWorld("Other port", "mud.example.org", 23);
    CWorld* w = addWorld("Mud", "MUD.example.org", 4000);
    // The host matches ignoring case, but the port must match too, so the world on port 23 is
    // passed over.
    CommandLineOutcome out = ResolveCommandLine(doc, "mud.example.org 4000");
    EXPECT_EQ(out.world, w);
    EXPECT_FALSE(out.added);
    EXPECT_EQ(doc.GetWorldCount(), 2);
}

TEST_F(CommandLineTest, UnknownHostAndPortAddsAWorldNamedAfterTheHost) {
    CommandLineOutcome out = ResolveCommandLine(doc, "127.0.0.1 4000");
    ASSERT_NE(out.world, nullptr);
    EXPECT_TRUE(out.added);
    EXPECT_EQ(out.world->m_name, "127.0.0.1");
    EXPECT_EQ(out.world->m_host, "127.0.0.1");
    EXPECT_EQ(out.world->m_port, 4000);
    // A world added this way gets the "Default" trigger set and no connect text.
    EXPECT_EQ(out.world->m_triggerSet, "Default");
    EXPECT_TRUE(out.world->m_connectText.empty());
    ASSERT_EQ(doc.GetWorldCount(), 1);
    EXPECT_EQ(doc.GetWorld(0), out.world);
    // The next start with the same line finds it instead of adding another.
    EXPECT_EQ(ResolveCommandLine(doc, "127.0.0.1 4000").world, out.world);
    EXPECT_EQ(doc.GetWorldCount(), 1);
}

TEST_F(CommandLineTest, NumberAloneAddsAWorldWithAnEmptyHost) {
    CommandLineOutcome out = ResolveCommandLine(doc, "4000");
    ASSERT_NE(out.world, nullptr);
    // With no host, both the host and the name of the new world are empty.
    EXPECT_EQ(out.world->m_host, "");
    EXPECT_EQ(out.world->m_name, "");
    EXPECT_EQ(out.world->m_port, 4000);
}

TEST_F(CommandLineTest, UnknownNameGivesTheUsageWithTheLineAsTyped) {
    CommandLineOutcome out = ResolveCommandLine(doc, " nowhere ");
    EXPECT_EQ(out.world, nullptr);
    // The message quotes the line as typed, blanks included, not trimmed.
    EXPECT_EQ(out.message, "Could not find world ' nowhere '\nUsage: TARN32 worldname\n"
                           "   or: TARN32 hostname port");
    EXPECT_EQ(doc.GetWorldCount(), 0);
}

TEST_F(CommandLineTest, PortPastSixteenBitsIsRefusedNotWrapped) {
    // 70000 fails the port check, so no world is found or added and a message is given.
    CommandLineOutcome out = ResolveCommandLine(doc, "mud 70000");
    EXPECT_EQ(out.world, nullptr);
    EXPECT_FALSE(out.message.empty());
    EXPECT_EQ(doc.GetWorldCount(), 0);
}

TEST(WorldListLocation, Paths) {
    // The file name is appended after a slash, even to "/".
    EXPECT_EQ(WorldListPath("/home/u/muds"), "/home/u/muds/WorldLis.mud");
    EXPECT_EQ(WorldListPath("/"), "//WorldLis.mud");
    // A trailing slash on the first directory is not doubled. An empty or null first directory
    // falls back to the second.
    EXPECT_EQ(LegacyWorldListPath("/home/u", "/cfg"), "/home/u/WorldLis.mud");
    EXPECT_EQ(LegacyWorldListPath("/home/u/", "/cfg"), "/home/u/WorldLis.mud");
    EXPECT_EQ(LegacyWorldListPath("", "/cfg"), "/cfg/WorldLis.mud");
    EXPECT_EQ(LegacyWorldListPath(nullptr, "/cfg"), "/cfg/WorldLis.mud");
}

TEST(WorldListLocation, ChoosesStartupThenLegacyThenNew) {
    const std::string path = "/start/WorldLis.mud", legacy = "/old/WorldLis.mud";
    std::set<std::string> files;
    auto exists = [&](const std::string& p) { return files.count(p) > 0; };

    // Order: the startup path if it exists, else the legacy file moved from its old place, else a
    // new list.
    WorldListChoice none = ChooseWorldList(path, legacy, exists);
    EXPECT_EQ(none.source, WorldListSource::CreateNew);
    EXPECT_EQ(none.message, "Could not find World List, Creating new world list");

    files.insert(legacy);
    WorldListChoice moved = ChooseWorldList(path, legacy, exists);
    EXPECT_EQ(moved.source, WorldListSource::MoveLegacy);
    // When moving, the legacy file is the one opened.
    EXPECT_EQ(moved.openPath, legacy);
    EXPECT_EQ(moved.message, "Moving world list data file from /old/WorldLis.mud to "
                             "/start/WorldLis.mud");

    files.insert(path);
    WorldListChoice open = ChooseWorldList(path, legacy, exists);
    EXPECT_EQ(open.source, WorldListSource::Open);
    EXPECT_EQ(open.openPath, path);
    EXPECT_TRUE(open.message.empty());

    // The error text names the startup path.
    EXPECT_EQ(WorldListCreateError(path),
              "Error creating world list data file /start/WorldLis.mud, aborting program.");
}

TEST(WindowTitle, NameWhenConnectedAndNumbersOnlyForSeveralWindows) {
    EXPECT_EQ(WorldTitle(false, "Lands"), "Not Connected");
    EXPECT_EQ(WorldTitle(true, "Lands"), "Lands");
    // The first argument of WindowNumber counts from 0 and the second is the window count. With
    // one window no number is added; with more, ":n" counts from 1.
    EXPECT_EQ(FrameTitle("Not Connected", WindowNumber(0, 1)), "Not Connected");
    EXPECT_EQ(FrameTitle("Not Connected", WindowNumber(0, 2)), "Not Connected:1");
    EXPECT_EQ(FrameTitle("Lands", WindowNumber(1, 2)), "Lands:2");
}

} // namespace
