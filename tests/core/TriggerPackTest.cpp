/*
 * Tests the trigger pack format and the export and import flows around it. As the exact-layout
 * test shows, a pack starts with a two-byte version word, then the set as it serializes itself,
 * then a two-byte count of sound records; each record holds the sound's name, a 280-byte block of
 * times, size and source path, then the sound's bytes. The fixture builds sets, finds triggers and
 * measures a set's serialized length so tests can find the record count by offset. Other tests
 * drive the dialogs, the progress callback and failure paths, and check that an import that stops
 * leaves the sounds folder as it was.
 */
#include "PackTestSupport.h"
#include "TestBytes.h"

#include "persistence/FileError.h"
#include "persistence/TriggerPack.h"

#include <ctime>
#include <tuple>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

// The closing message after any failed sound extraction on import, expected in several cases
// below.
const std::string kExtractError = "Error extracting sound file from trigger pack.\nAborting import "
                                  "operation.";

class TriggerPackTest : public PackFolders {
protected:
    // Adds Combat on first use, so later calls add to the same set.
    CTriggerArray& Combat(CSetList& sets) {
        if (!sets.FindSet("Combat"))
            sets.Add(sets.MakeSet("Combat"));
        return static_cast<CTriggerArray&>(*sets.FindSet("Combat"));
    }
    CTrigger& TriggerAt(const CSetList& sets, const std::string& set, int i) {
        // No check: the set and index must exist, as they do for every caller.
        return *static_cast<CTriggerArray*>(sets.FindSet(set))->GetTrigger(i);
    }
    // The bytes the set itself takes in a pack: what lies between the version
    // word and the record count.
    static std::size_t SetLength(CSelArray& set) {
        // Serializes into memory, so the set's byte length is known without writing a file.
        StringSink sink;
        CArchive ar(sink);
        set.Serialize(ar);
        return sink.data().size();
    }
};

TEST_F(TriggerPackTest, RoundTripCarriesSetSoundsAndTimes) {
    // 100000 bytes take two progress steps, 64000 and then the rest, as the progress list checked
    // at the end shows.
    const std::string roar = SourceFile("roar.wav", FileWithBytes(100000)); // over one buffer
    const std::string bell = SourceFile("bell.WAV", "ding");
    // The first time becomes the access time and the second the modification time, as the stat
    // checks below show.
    SetFileTimes(roar, 1100000000, 1000000000);
    auto sets = TriggerSets();
    auto& combat = Combat(sets);
    combat.Add(std::make_unique<CTrigger>("dragon", "flee", roar));
    combat.Add(std::make_unique<CTrigger>("bell", "listen", bell));
    combat.Add(std::make_unique<CTrigger>("quiet", "shh", ""));
    // gone.wav does not exist: the export still succeeds, nothing of it reaches the sounds folder,
    // and the import points the trigger there with a warning.
    combat.Add(std::make_unique<CTrigger>("ghost", "boo", source + "/gone.wav"));

    FakePackDialogs dialogs;
    dialogs.set = "combat";
    dialogs.saveFile = root + "/combat.tpk";
    ExportTriggerPack(sets, dialogs, ui);
    EXPECT_EQ(ui.messages, Strings{"Export completed successfully"});
    EXPECT_EQ(ui.notices, ui.messages);
    // A new target means the export asks for the introduction, the set and the save file, and
    // nothing more.
    EXPECT_EQ(dialogs.asked,
              (Strings{"introduction", "set: Select a trigger set to export. 0", "save"}));
    EXPECT_EQ(SetNames(sets), (Strings{"Default", "Combat"}));

    auto other = TriggerSets();
    FakeUserInterface importUi;
    dialogs.openFile = root + "/combat.tpk";
    std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>> progress;
    // The callback gets file name, bytes done and total, and returns true to go on.
    EXPECT_TRUE(ImportTriggerPack(other, sounds, dialogs, importUi,
                                  [&](std::string_view f, std::uint64_t done, std::uint64_t total) {
                                      progress.emplace_back(f, done, total);
                                      return true;
                                  }));
    // The warning about ghost comes before the closing message.
    EXPECT_EQ(importUi.messages,
              (Strings{"Couldn't verify relationship of trigger ghost to extracted file " + sounds +
                           "/gone.wav",
                       "Import completed successfully, new set is named: Combat"}));
    // The trigger left without its sound is a warning; only the end is a notice.
    EXPECT_EQ(importUi.notices, Strings{"Import completed successfully, new set is named: Combat"});
    ASSERT_EQ(SetNames(other), (Strings{"Default", "Combat"}));

    const struct {
        const char* pattern;
        const char* response;
        std::string sound;
    } expected[] = {{"dragon", "flee", sounds + "/roar.wav"},
                    {"bell", "listen", sounds + "/bell.WAV"},
                    {"quiet", "shh", ""},
                    {"ghost", "boo", sounds + "/gone.wav"}};
    ASSERT_EQ(other.GetSet(1)->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const CTrigger& t = TriggerAt(other, "Combat", i);
        EXPECT_EQ(t.GetName(), expected[i].pattern);
        EXPECT_EQ(t.m_response, expected[i].response);
        EXPECT_EQ(t.m_soundFile, expected[i].sound);
    }
    struct stat st {}; // before reading it, which may move its access time
    ASSERT_EQ(::stat((sounds + "/roar.wav").c_str(), &st), 0);
    // Times come through the pack: the extracted file has the source's modification and access
    // times.
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(st.st_atime, 1100000000);
    EXPECT_EQ(ReadTextFile(sounds + "/roar.wav"), FileWithBytes(100000));
    EXPECT_EQ(ReadTextFile(sounds + "/bell.WAV"), "ding");
    EXPECT_EQ(SoundsFolder(), (Strings{"bell.WAV", "roar.wav"}));

    using P = std::tuple<std::string, std::uint64_t, std::uint64_t>;
    // roar.wav reports after each 64000-byte piece, bell.WAV once for its 4 bytes.
    EXPECT_EQ(progress, (std::vector<P>{P{"roar.wav", 64000, 100000}, P{"roar.wav", 100000, 100000},
                                        P{"bell.WAV", 4, 4}}));
}

// Importing into the same sets twice numbers the new sets #1 and #2; orc has no sound, so nothing
// reaches the sounds folder.
TEST_F(TriggerPackTest, ImportingAgainNumbersTheSet) {
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("orc", "kill orc"));
    const std::string pack = root + "/combat.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));

    ui.messages.clear();
    EXPECT_TRUE(ImportTriggerPackFile(sets, pack, sounds, ui));
    EXPECT_TRUE(ImportTriggerPackFile(sets, pack, sounds, ui));
    EXPECT_EQ(ui.messages,
              (Strings{"Import completed successfully, new set is named: Combat(#1 imported)",
                       "Import completed successfully, new set is named: Combat(#2 imported)"}));
    EXPECT_EQ(SetNames(sets),
              (Strings{"Default", "Combat", "Combat(#1 imported)", "Combat(#2 imported)"}));
    EXPECT_EQ(TriggerAt(sets, "Combat(#2 imported)", 0).m_response, "kill orc");
    EXPECT_TRUE(SoundsFolder().empty());
}

TEST_F(TriggerPackTest, SameFileTwiceAndSameNameFromTwoFoldersGiveARecordEach) {
    const std::string first = SourceFile("hit.wav", "first");
    fs::create_directories(source + "/other");
    const std::string second = source + "/other/hit.wav";
    WriteTextFile(second, "second one");
    auto sets = TriggerSets();
    auto& combat = Combat(sets);
    combat.Add(std::make_unique<CTrigger>("a", "", first));
    combat.Add(std::make_unique<CTrigger>("b", "", first));
    combat.Add(std::make_unique<CTrigger>("c", "", second));
    const std::string pack = root + "/hit.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));

    const std::string bytes = ReadTextFile(pack);
    // The count follows the 2-byte version word and the serialized set; it is 3 for 3 triggers
    // although two share a file.
    const std::size_t count = 2 + SetLength(combat);
    EXPECT_EQ(Hex(bytes.substr(count, 2)), "03 00");
    // One record for hit.wav: a name length byte, the 7-byte name, the 280-byte block and the 5
    // bytes of "first".
    const std::size_t firstRecord = 1 + 7 + 280 + 5;
    EXPECT_EQ(bytes.substr(count + 2, firstRecord),
              bytes.substr(count + 2 + firstRecord, firstRecord))
        << "the file named twice gives two identical records";

    auto other = TriggerSets();
    // Both files are named hit.wav, so the import writes one file, and all three triggers play it.
    ASSERT_TRUE(ImportTriggerPackFile(other, pack, sounds, ui));
    EXPECT_EQ(ReadTextFile(sounds + "/hit.wav"), "second one"); // the later record wins
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TriggerAt(other, "Combat", i).m_soundFile, sounds + "/hit.wav");
}

// Stopping from the progress callback, at the first piece of the second
// sound: the export leaves no pack, the import puts no sound in place and
// adds no set. Either way the user hears once that it was cancelled.
TEST_F(TriggerPackTest, CopyStoppedFromProgressIsCancelledCleanly) {
    const std::string bell = SourceFile("bell.wav", "ding");
    const std::string roar = SourceFile("roar.wav", FileWithBytes(100000));
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("bell", "", bell));
    Combat(sets).Add(std::make_unique<CTrigger>("dragon", "", roar));
    const std::string pack = root + "/combat.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));

    std::vector<std::string> told;
    // Records each progress call and stops at the first one for roar.wav, the second sound.
    const CopyProgress stopAtRoar = [&](std::string_view f, std::uint64_t, std::uint64_t) {
        told.emplace_back(f);
        return f != "roar.wav";
    };
    ui.messages.clear();
    const std::string stopped = root + "/stopped.tpk";
    // Stopped, the export returns false, says once that it was cancelled and leaves no pack file.
    EXPECT_FALSE(ExportTriggerPackFile(sets, "Combat", stopped, ui, stopAtRoar));
    EXPECT_EQ(ui.messages, Strings{"Export Canceled."});
    EXPECT_FALSE(fs::exists(stopped));
    EXPECT_EQ(told, (Strings{"bell.wav", "roar.wav"}));

    told.clear();
    ui.messages.clear();
    auto other = TriggerSets();
    // The import stops at the same point: no set added, and bell.wav, already copied, is not left
    // in the sounds folder.
    EXPECT_FALSE(ImportTriggerPackFile(other, pack, sounds, ui, stopAtRoar));
    EXPECT_EQ(ui.messages, Strings{"Import Canceled."});
    EXPECT_EQ(told, (Strings{"bell.wav", "roar.wav"}));
    EXPECT_EQ(SetNames(other), Strings{"Default"});
    EXPECT_TRUE(SoundsFolder().empty());
}

// A pack imported once, then again from a newer export whose import stops
// part way: every sound the first import put in place is still there,
// whole, and the folder holds nothing else.
TEST_F(TriggerPackTest, ImportThatStopsLeavesTheSoundsFolderAsItWas) {
    const std::string bell = SourceFile("bell.wav", "ding");
    const std::string roar = SourceFile("roar.wav", FileWithBytes(100000));
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("bell", "", bell));
    Combat(sets).Add(std::make_unique<CTrigger>("dragon", "", roar));
    const std::string firstPack = root + "/first.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", firstPack, ui));
    // doc now holds Combat, and the sounds folder the first pack's bell.wav and roar.wav.
    auto doc = TriggerSets();
    ASSERT_TRUE(ImportTriggerPackFile(doc, firstPack, sounds, ui));

    WriteTextFile(bell, "dong");
    // New contents for both sounds, so the second pack's sounds differ from those in place.
    WriteTextFile(roar, FileWithBytes(100000, 3));
    const std::string secondPack = root + "/second.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", secondPack, ui));
    const std::string second = ReadTextFile(secondPack);
    // roar.wav is the last record, so its 100000 bytes end the pack; this offset is where they
    // start.
    const std::size_t roarContents = second.size() - 100000;

    // Three ways to stop: cancelled at roar; cut 70000 bytes into roar's contents; cut at
    // roarContents - 280 - 9, where roar's record begins, since a 1-byte name length and the
    // 8-byte name come before its block.
    const struct {
        const char* what;
        std::string pack;
        bool cancelAtRoar;
        Strings messages;
    } cases[] = {
        {"cancelled while the second sound is copied", second, true, {"Import Canceled."}},
        {"pack ends inside the second sound",
         second.substr(0, roarContents + 70000),
         false,
         {"couldn't read " + sounds + "/roar.wav from archive", kExtractError}},
        {"pack ends before the second sound",
         second.substr(0, roarContents - 280 - 9),
         false,
         {"Error copying sound file into trigger set:\n" + ArchiveErrorText(ArchiveEndOfFile),
          kExtractError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string pack = root + "/again.tpk";
        WriteTextFile(pack, c.pack);
        const CopyProgress stopAtRoar = [&](std::string_view f, std::uint64_t, std::uint64_t) {
            // Returns false only when the case cancels and the copy is of roar.wav.
            return !(c.cancelAtRoar && f == "roar.wav");
        };
        FakeUserInterface again;
        EXPECT_FALSE(ImportTriggerPackFile(doc, pack, sounds, again, stopAtRoar));
        EXPECT_EQ(again.messages, c.messages);
        // Each stopped import leaves the set list, the folder's names and both sounds' bytes as
        // the first import left them.
        EXPECT_EQ(SetNames(doc), (Strings{"Default", "Combat"}));
        EXPECT_EQ(SoundsFolder(), (Strings{"bell.wav", "roar.wav"}));
        EXPECT_EQ(ReadTextFile(sounds + "/bell.wav"), "ding");
        EXPECT_EQ(ReadTextFile(sounds + "/roar.wav"), FileWithBytes(100000));
    }

    // The whole pack goes in beside the sounds of the first, which stay.
    EXPECT_TRUE(ImportTriggerPackFile(doc, secondPack, sounds, ui));
    // Complete, the import gives the new bytes numbered names and leaves the originals alone.
    EXPECT_EQ(SoundsFolder(), (Strings{"bell (2).wav", "bell.wav", "roar (2).wav", "roar.wav"}));
    EXPECT_EQ(ReadTextFile(sounds + "/bell.wav"), "ding");
    EXPECT_EQ(ReadTextFile(sounds + "/bell (2).wav"), "dong");
    EXPECT_EQ(ReadTextFile(sounds + "/roar (2).wav"), FileWithBytes(100000, 3));
}

TEST_F(TriggerPackTest, SetWithoutSoundsGivesAnEmptyRecordList) {
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("orc", "kill", ""));
    const std::string pack = root + "/quiet.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));
    const std::string bytes = ReadTextFile(pack);
    // The last two bytes are the record count, zero.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 2)), "00 00");
    // Version word, set and count: nothing more.
    EXPECT_EQ(bytes.size(), 2 + SetLength(Combat(sets)) + 2);

    auto other = TriggerSets();
    EXPECT_TRUE(ImportTriggerPackFile(other, pack, sounds, ui));
    EXPECT_TRUE(SoundsFolder().empty());
}

TEST_F(TriggerPackTest, PackVersionDecidesBeforeAnythingIsRead) {
    const std::string newer =
        "This trigger pack is from a newer version of tarn, please upgrade your TARN before "
        "importing this pack.";
    const struct {
        unsigned version;
        bool accepted;
    } cases[] = {{0, true}, {1, true}, {2, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The sounds folder is emptied each round, so each accepted case starts from nothing.
        fs::remove_all(sounds);
        fs::create_directories(sounds);
        const std::string pack = root + "/v.tpk";
        WriteTextFile(pack, PackHead("Combat", "x.wav", 1, c.version) + Record("x.wav", "data"));
        auto sets = TriggerSets();
        FakeUserInterface vui;
        EXPECT_EQ(ImportTriggerPackFile(sets, pack, sounds, vui), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(SetNames(sets), (Strings{"Default", "Combat"}));
            EXPECT_EQ(SoundsFolder(), Strings{"x.wav"});
        } else {
            EXPECT_EQ(vui.messages, Strings{newer});
            EXPECT_EQ(SetNames(sets), Strings{"Default"});
            EXPECT_TRUE(SoundsFolder().empty());
        }
    }
}

// Reads four bytes at at as a little-endian signed 32-bit value; the top byte is widened to
// unsigned before the shift by 24, since shifting it as an int could overflow.
std::int32_t LongAt(const std::string& s, std::size_t at) {
    return static_cast<std::int32_t>(
        static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
        (static_cast<std::uint8_t>(s[at + 2]) << 16) |
        (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24));
}

TEST_F(TriggerPackTest, SmallPackHasTheExactLayout) {
    const std::string a = SourceFile("a.wav", "ABC");
    SetFileTimes(a, 1100000000, 1000000000);
    // A one-letter set name keeps the expected bytes short.
    auto sets = TriggerSets({"Default", "S"});
    static_cast<CTriggerArray*>(sets.FindSet("S"))->Add(std::make_unique<CTrigger>("hi", "yo", a));
    const std::string pack = root + "/s.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "S", pack, ui));
    const std::string bytes = ReadTextFile(pack);

    const std::string setAndTrigger =
        Bytes{0x01, 0x00,                                            // version 1
              0x01, "S",                                             // set name
              0x01, 0x00,                                            // one trigger
              0xFF, 0xFF, 0x02, 0x00, 0x08, 0x00, "CTrigger",        // new class, schema 2
              0x02, "hi", 0x02, "yo"};                               // pattern, response
    const std::string recordName = Bytes{0x01, 0x00, 0x05, "a.wav"}; // one record, its name
    // After the response comes the trigger's sound path as the archive writes strings, then the
    // record count and the record's name.
    const std::string head = setAndTrigger + ArchiveString(a) + recordName;
    // The whole pack is the head, one 280-byte block and the 3 bytes of ABC.
    ASSERT_EQ(bytes.size(), head.size() + 280 + 3);
    EXPECT_EQ(Hex(bytes.substr(0, head.size())), Hex(head));

    const std::string block = bytes.substr(head.size(), 280);
    // The block holds little-endian 32-bit creation time, modification time, access time and size
    // at offsets 0, 4, 8 and 12.
    const std::int32_t created = LongAt(block, 0);
    EXPECT_TRUE(created == 1000000000 || std::abs(created - std::time(nullptr)) < 3600)
        << "creation time is the file's birth time, or its modification time";
    EXPECT_EQ(LongAt(block, 4), 1000000000);
    EXPECT_EQ(LongAt(block, 8), 1100000000);
    EXPECT_EQ(LongAt(block, 12), 3);
    // Bytes 16 and 17 are zero; the source path starts at 18 and zeros fill the rest of the 280.
    EXPECT_EQ(block[16], 0);
    EXPECT_EQ(block[17], 0);
    EXPECT_EQ(block.substr(18, a.size()), a);
    EXPECT_EQ(block.substr(18 + a.size()), std::string(280 - 18 - a.size(), '\0'));
    EXPECT_EQ(bytes.substr(head.size() + 280), "ABC");
}

TEST_F(TriggerPackTest, LongExportPathIsCutToFitWithItsTerminator) {
    // A 200-character folder and an 84-character file name make the path longer than 260.
    const std::string dir = source + "/" + std::string(200, 'd');
    fs::create_directories(dir);
    const std::string path = dir + "/" + std::string(80, 's') + ".wav";
    ASSERT_GT(path.size(), 260u);
    WriteTextFile(path, "x");
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("t", "", path));
    const std::string pack = root + "/long.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));

    const std::string bytes = ReadTextFile(pack);
    // The pack ends with the sound's one byte, so the block is the 280 bytes before it.
    const std::string block = bytes.substr(bytes.size() - 1 - 280, 280);
    // The path is cut to 259 bytes; 18 + 259 = 277, so bytes 277 to 279 are zero, the first being
    // the terminator.
    EXPECT_EQ(block.substr(18, 259), path.substr(0, 259));
    EXPECT_EQ(block.substr(277), std::string(3, '\0'));
}

// The cases show: a name free in any letter case is kept; a taken one gets "(#N imported)" with
// the lowest free N, after cutting a trailing part that starts at the last "(" and ends in "
// imported)". "(imported)" and a capital "Imported" do not match, so the suffix is added after
// them; "Combat(#3 imported)" with 3 and 1 taken gives #2.
TEST(ImportedSetName, FollowsTheNamingRule) {
    const struct {
        const char* packName;
        std::initializer_list<const char*> taken;
        const char* expected;
    } cases[] = {
        {"Combat", {"Default"}, "Combat"},
        {"Combat", {"Default", "combat"}, "Combat(#1 imported)"},
        {"Combat", {"Combat", "Combat(#1 imported)"}, "Combat(#2 imported)"},
        {"Combat(#1 imported)", {"Default"}, "Combat(#1 imported)"},
        {"Combat(#1 imported)", {"Combat(#1 imported)"}, "Combat(#2 imported)"},
        {"Combat(#1 imported)",
         {"Combat(#1 imported)", "Combat(#2 imported)"},
         "Combat(#3 imported)"},
        {"Combat(#3 imported)",
         {"Combat(#3 imported)", "Combat(#1 imported)"},
         "Combat(#2 imported)"},
        {"imported)", {"imported)"}, "imported)(#1 imported)"},
        {"(imported)", {"(imported)"}, "(imported)(#1 imported)"},
        {"a(b(c imported)", {"a(b(c imported)"}, "a(b(#1 imported)"},
        {"Combat(#1 Imported)", {"Combat(#1 Imported)"}, "Combat(#1 Imported)(#1 imported)"},
        {"", {""}, "(#1 imported)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packName);
        EXPECT_EQ(ImportedSetName(c.packName, TriggerSets(c.taken)), c.expected);
    }
}

// ---- export outcomes ---------------------------------------------------------

TEST_F(TriggerPackTest, ExportEndsQuietlyOnEveryCancel) {
    // Each case cancels one dialog step: asked lists the prompts up to and including the cancelled
    // one, no message follows and no file is written.
    const struct {
        const char* what;
        bool intro;
        // An empty optional cancels the set choice.
        std::optional<std::string> set;
        bool save;
        Strings asked;
    } cases[] = {
        {"introduction", false, "Combat", true, {"introduction"}},
        {"set",
         true,
         std::nullopt,
         true,
         {"introduction", "set: Select a trigger set to export. 0"}},
        {"save",
         true,
         "Combat",
         false,
         {"introduction", "set: Select a trigger set to export. 0", "save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sets = TriggerSets({"Default", "Combat"});
        FakePackDialogs dialogs;
        FakeUserInterface cui;
        dialogs.introductionOk = c.intro;
        dialogs.set = c.set;
        if (c.save)
            dialogs.saveFile = root + "/never.tpk";
        ExportTriggerPack(sets, dialogs, cui);
        EXPECT_EQ(dialogs.asked, c.asked);
        EXPECT_TRUE(cui.messages.empty());
        EXPECT_FALSE(fs::exists(root + "/never.tpk"));
    }
}

TEST_F(TriggerPackTest, ExportOfAnUnknownSetIsAnInternalError) {
    auto sets = TriggerSets();
    FakePackDialogs dialogs;
    dialogs.set = "Nowhere";
    dialogs.saveFile = root + "/x.tpk";
    ExportTriggerPack(sets, dialogs, ui);
    EXPECT_EQ(ui.messages, Strings{"Internal error getting trigger list, operation aborted."});
    // Only introduction and set were asked: the unknown set is caught before the save dialog.
    EXPECT_EQ(dialogs.asked.size(), 2u) << "no file is asked for";
}

TEST_F(TriggerPackTest, ExistingTargetIsReplacedOnlyOnOverwrite) {
    const std::string pack = root + "/old.tpk";
    // Each round rewrites the target, so the export meets an existing file and asks; the last
    // prompt is the exists question with its path.
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        WriteTextFile(pack, "keep me");
        auto sets = TriggerSets();
        FakePackDialogs dialogs;
        FakeUserInterface oui;
        dialogs.set = "Default";
        dialogs.saveFile = pack;
        dialogs.overwrite = overwrite;
        ExportTriggerPack(sets, dialogs, oui);
        EXPECT_EQ(dialogs.asked.back(), "exists: " + pack);
        if (overwrite) {
            EXPECT_EQ(oui.messages, Strings{"Export completed successfully"});
            // Overwriting replaces the old text with the exported pack.
            EXPECT_EQ(Hex(ReadTextFile(pack)), "01 00 07 44 65 66 61 75 6C 74 00 00 00 00");
        } else {
            // Declining is reported as a cancel, and the old file's text is untouched.
            EXPECT_EQ(oui.messages, Strings{"Export Canceled."});
            EXPECT_EQ(ReadTextFile(pack), "keep me");
        }
    }
}

TEST_F(TriggerPackTest, TargetThatCannotBeCreatedIsReported) {
    auto sets = TriggerSets();
    // A target in a folder that does not exist fails to open, with the file error text after a
    // line break.
    EXPECT_FALSE(ExportTriggerPackFile(sets, "Default", root + "/no/such/dir/x.tpk", ui));
    EXPECT_EQ(ui.messages, Strings{"Error opening file to save trigger set:\nFile not found."});
}

TEST_F(TriggerPackTest, SoundThatCannotBeReadAbortsTheExport) {
    // A folder exists but cannot be read as a file.
    const std::string folder = source + "/folder.wav";
    fs::create_directories(folder);
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("t", "", folder));
    const std::string pack = root + "/bad.tpk";
    EXPECT_FALSE(ExportTriggerPackFile(sets, "Combat", pack, ui));
    // Two messages: the copy error with the file error text, then the abort naming the path.
    EXPECT_EQ(
        ui.messages,
        (Strings{"Error copying sound file into trigger set:\nThe File could not be accessed.",
                 "Error writing sound file " + folder +
                     " to trigger pack.\nAborting export operation."}));
    // What was written stays: the version, the set and the record count.
    EXPECT_EQ(ReadTextFile(pack).size(), 2 + SetLength(Combat(sets)) + 2);
}

// The callback runs after the first 64000-byte piece and cuts the source to that length, so the
// next read fails and the export aborts.
TEST_F(TriggerPackTest, SoundThatShrinksWhileCopiedAbortsTheExport) {
    const std::string roar = SourceFile("roar.wav", FileWithBytes(100000));
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("t", "", roar));
    EXPECT_FALSE(ExportTriggerPackFile(
        sets, "Combat", root + "/x.tpk", ui,
        [&](std::string_view, std::uint64_t, std::uint64_t) {
            ::truncate(roar.c_str(), 64000);
            return true;
        }));
    EXPECT_EQ(ui.messages,
              (Strings{"couldn't read from " + roar, "Error writing sound file " + roar +
                                                         " to trigger pack.\nAborting export "
                                                         "operation."}));
}

// Bytes appended during the copy are not carried: the record holds the 100000 bytes it announced,
// so the record after it still reads correctly.
TEST_F(TriggerPackTest, SoundThatGrowsWhileCopiedKeepsItsAnnouncedSize) {
    const std::string roar = SourceFile("roar.wav", FileWithBytes(100000));
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("t", "", roar));
    Combat(sets).Add(std::make_unique<CTrigger>("u", "", SourceFile("next.wav", "next")));
    const std::string pack = root + "/x.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui,
                                      [&](std::string_view, std::uint64_t, std::uint64_t) {
                                          // Appends on every progress call, so the file keeps
                                          // growing while it is read.
                                          std::ofstream(roar, std::ios::app) << "more bytes";
                                          return true;
                                      }));
    auto other = TriggerSets();
    ASSERT_TRUE(ImportTriggerPackFile(other, pack, sounds, ui));
    EXPECT_EQ(ReadTextFile(sounds + "/roar.wav"), FileWithBytes(100000));
    EXPECT_EQ(ReadTextFile(sounds + "/next.wav"), "next");
}

TEST_F(TriggerPackTest, SoundTooLargeForTheBlockIsRefused) {
    const std::string huge = source + "/huge.wav";
    WriteTextFile(huge, "");
    // 0x80000000 is 2^31, one more than the largest value of a signed 32-bit field such as the
    // block's size.
    ASSERT_EQ(::truncate(huge.c_str(), 0x80000000LL), 0); // sparse: takes no space
    auto sets = TriggerSets();
    Combat(sets).Add(std::make_unique<CTrigger>("t", "", huge));
    const std::string pack = root + "/x.tpk";
    EXPECT_FALSE(ExportTriggerPackFile(sets, "Combat", pack, ui));
    EXPECT_EQ(ui.messages, (Strings{"Error copying sound file into trigger set:\nunknown error",
                                    "Error writing sound file " + huge +
                                        " to trigger pack.\nAborting export operation."}));
    EXPECT_EQ(ReadTextFile(pack).size(), 2 + SetLength(Combat(sets)) + 2) << "no record begun";
}

// ---- import outcomes ---------------------------------------------------------

TEST_F(TriggerPackTest, ImportEndsQuietlyWhenTheOpenDialogIsCancelled) {
    auto sets = TriggerSets();
    FakePackDialogs dialogs;
    // No open file is set, so the open prompt counts as cancelled: false, and no message.
    EXPECT_FALSE(ImportTriggerPack(sets, sounds, dialogs, ui));
    EXPECT_EQ(dialogs.asked, Strings{"open"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TriggerPackTest, MissingPackOrSoundsFolderIsReported) {
    const std::string pack = root + "/p.tpk";
    WriteTextFile(pack, PackHead("Combat", "x.wav", 1) + Record("x.wav", "data"));
    // A missing pack fails at open; a missing sounds folder fails at the first sound with the
    // extraction abort; neither adds a set.
    const struct {
        std::string pack;
        std::string soundsDir;
        Strings messages;
    } cases[] = {
        {root + "/missing.tpk",
         sounds,
         {"Error opening file to load trigger set:\nFile not found."}},
        {pack,
         root + "/NoSounds",
         {"Error copying sound file into trigger set:\nFile not found.", kExtractError}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        auto sets = TriggerSets();
        FakeUserInterface mui;
        EXPECT_FALSE(ImportTriggerPackFile(sets, c.pack, c.soundsDir, mui));
        EXPECT_EQ(mui.messages, c.messages);
        EXPECT_EQ(SetNames(sets), Strings{"Default"});
    }
    // The import does not create the sounds folder it was given.
    EXPECT_FALSE(fs::exists(root + "/NoSounds"));
}

} // namespace

// The number goes before the last dot; a name with no dot, or whose only dot leads it, gets the
// number at the end.
TEST(SoundExtractionNames, NumberGoesBeforeTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"ding.wav", "ding (2).wav"}, {"a.b.WAV", "a.b (2).WAV"},  {"noext", "noext (2)"},
        {".wav", ".wav (2)"},         {"trail.", "trail (2)."}};
    for (const auto& [name, numbered] : cases)
        EXPECT_EQ(SoundExtraction::NumberedName(name, 2), numbered) << name;
}

// A sound the player already has is never replaced by an import: the same
// bytes are used as they are, other bytes make the pack's copy take a free
// name, the imported trigger plays the pack's sound and the closing message
// says which sounds were renamed.
TEST_F(TriggerPackTest, ImportNeverReplacesASoundThePlayerHas) {
    const std::string packSound = "pack ding";
    const std::string done = "Import completed successfully, new set is named: Bells";
    const std::string renamedHead = "\n\nThe sounds folder already had other sounds of these "
                                    "names, so the new triggers play the pack's sounds under new "
                                    "names:";
    // Cases: name free; same bytes present; other bytes so (2); (2) taken too so (3); (2) already
    // holding the pack's bytes, reused; a folder of the name so (2); and (2) free but needed by
    // the pack's second record, so (3).
    const struct {
        const char* what;
        std::map<std::string, std::string> before; // "<dir>" makes a folder
        bool secondRecord;                          // the pack also carries "ding (2).wav"
        const char* played;
        std::string message;
    } cases[] = {
        {"free name", {}, false, "ding.wav", done},
        {"same bytes reused", {{"ding.wav", packSound}}, false, "ding.wav", done},
        {"other bytes", {{"ding.wav", "mine"}}, false, "ding (2).wav",
         done + renamedHead + "\nding.wav as ding (2).wav"},
        {"numbered name taken too",
         {{"ding.wav", "mine"}, {"ding (2).wav", "also mine"}},
         false,
         "ding (3).wav",
         done + renamedHead + "\nding.wav as ding (3).wav"},
        {"earlier import's copy reused",
         {{"ding.wav", "mine"}, {"ding (2).wav", packSound}},
         false,
         "ding (2).wav",
         done + renamedHead + "\nding.wav as ding (2).wav"},
        {"a folder of that name", {{"ding.wav", "<dir>"}}, false, "ding (2).wav",
         done + renamedHead + "\nding.wav as ding (2).wav"},
        {"a free name another record needs is skipped",
         {{"ding.wav", "mine"}},
         true,
         "ding (3).wav",
         done + renamedHead + "\nding.wav as ding (3).wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sounds);
        fs::create_directories(sounds);
        for (const auto& [name, contents] : c.before) {
            if (contents == "<dir>")
                fs::create_directories(sounds + "/" + name);
            else
                WriteTextFile(sounds + "/" + name, contents);
        }
        const std::string pack = root + "/bells.tpk";
        // The trigger's sound path is a Windows path; the import plays the record's file from the
        // sounds folder instead.
        WriteTextFile(pack, PackHead("Bells", "C:\\Sounds\\ding.wav", c.secondRecord ? 2 : 1) +
                                Record("ding.wav", packSound) +
                                (c.secondRecord ? Record("ding (2).wav", "second") : ""));
        auto sets = TriggerSets();
        FakeUserInterface importUi;
        ASSERT_TRUE(ImportTriggerPackFile(sets, pack, sounds, importUi));
        EXPECT_EQ(importUi.messages, Strings{c.message});
        EXPECT_EQ(TriggerAt(sets, "Bells", 0).m_soundFile, sounds + "/" + c.played);
        // The played file holds the pack's bytes in every case, and each file there before keeps
        // its own bytes.
        EXPECT_EQ(ReadTextFile(sounds + "/" + c.played), packSound);
        for (const auto& [name, contents] : c.before)
            if (contents != "<dir>")
                EXPECT_EQ(ReadTextFile(sounds + "/" + name), contents) << name;
        if (c.secondRecord)
            EXPECT_EQ(ReadTextFile(sounds + "/ding (2).wav"), "second");
        // Nothing left behind from the staging.
        for (const auto& name : SoundsFolder())
            EXPECT_NE(name.rfind(".tarn32-import-", 0), 0u) << name;
    }
}
