/*
 * Imports crafted trigger pack files through ImportTriggerPackFile and checks each outcome: the
 * messages shown to the player, the set list, the sounds folder and a snapshot of a folder outside
 * it. Packs are built from helpers such as PackHead, Record, ArchiveString, StatusBlock, Word and
 * Bytes, or cut from a pack made by ExportTriggerPackFile. A refused import must leave the list at
 * Default, the sounds folder empty and the outside folder as it was; accepted ones place sounds
 * under their last name component and never write through links.
 */
#include "PackTestSupport.h"
#include "TestBytes.h"

#include "persistence/FileError.h"
#include "persistence/TriggerPack.h"

#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

// Compared exactly with ui.messages, so their wording must match the import code's.
const std::string kExtractError = "Error extracting sound file from trigger pack.\nAborting import "
                                  "operation.";
const std::string kCopyError = "Error copying sound file into trigger set:\n";
const std::string kArchiveError = "Error accessing archive to load trigger set:\n";

// Each test imports a pack into a document holding "Default" and checks that a
// refused pack changed neither the list nor anything outside the sounds folder.
class HostilePackTest : public PackFolders {
protected:
    void SetUp() override {
        PackFolders::SetUp();
        // A file outside the sounds folder that a stray write or a followed link would change,
        // which the snapshot then shows.
        WriteTextFile(outside + "/target.wav", "precious");
    }

    // Imports bytes as a pack; true when the set was added.
    bool Import(const std::string& bytes) {
        // The snapshot and the cleared messages make ExpectRefused compare only what this import
        // did.
        const std::string pack = root + "/hostile.tpk";
        WriteTextFile(pack, bytes);
        before = Outside();
        ui.messages.clear();
        return ImportTriggerPackFile(sets, pack, sounds, ui);
    }
    void ExpectRefused(const Strings& messages) {
        EXPECT_EQ(ui.messages, messages);
        EXPECT_EQ(SetNames(sets), Strings{"Default"});
        EXPECT_EQ(Outside(), before);
    }

    CSetList sets = TriggerSets();
    std::map<std::string, std::string> before;
};

TEST_F(HostilePackTest, StoredNamesAreCutToTheirLastComponent) {
    const struct {
        std::string stored;
        const char* extracted;
    } cases[] = {
        {"..\\..\\x.wav", "x.wav"}, {"../../x.wav", "x.wav"},           {"/etc/passwd", "passwd"},
        {"C:evil.wav", "evil.wav"}, {"C:\\Sounds\\a/b:c.wav", "c.wav"}, {"plain.wav", "plain.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        fs::remove_all(sounds);
        fs::create_directories(sounds);
        sets = TriggerSets();
        ASSERT_TRUE(Import(PackHead("Hostile", c.stored, 1) + Record(c.stored, "pack data")));
        EXPECT_EQ(ui.messages, Strings{"Import completed successfully, new set is named: Hostile"});
        EXPECT_EQ(SoundsFolder(), Strings{c.extracted});
        EXPECT_EQ(ReadTextFile(sounds + "/" + c.extracted), "pack data");
        EXPECT_EQ(static_cast<CTriggerArray*>(sets.FindSet("Hostile"))->GetTrigger(0)->m_soundFile,
                  sounds + "/" + c.extracted);
        EXPECT_EQ(Outside(), before);
    }
}

TEST_F(HostilePackTest, NamesWithNothingLeftAreRefused) {
    // The last case is built with an explicit length of 8 so its NUL byte is kept; Hex in the
    // trace shows such unprintable names.
    const std::string cases[] = {"",   ".",     "..",  "dir/",
                                 "C:", "x\\..", "a/.", std::string("..\0x.wav", 8)};
    for (const auto& stored : cases) {
        SCOPED_TRACE(Hex(stored));
        EXPECT_FALSE(Import(PackHead("Hostile", "x.wav", 1) + Record(stored, "pack data")));
        ExpectRefused({kExtractError});
        EXPECT_TRUE(SoundsFolder().empty());
    }
}

// A link in the sounds folder is in the way like any file the player has:
// it stays as it is, is never written through, and the pack's sound goes in
// under a free name.
TEST_F(HostilePackTest, SymbolicLinksInTheSoundsFolderAreNeitherFollowedNorReplaced) {
    // Three links: to a file, to a missing file, and to a folder.
    ASSERT_EQ(::symlink((outside + "/target.wav").c_str(), (sounds + "/link.wav").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/new.wav").c_str(), (sounds + "/dangling.wav").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (sounds + "/folder.wav").c_str()), 0);
    // Same bytes as the file behind the link: still not taken for it.
    const std::string pack = PackHead("Hostile", "link.wav", 3) + Record("link.wav", "precious") +
                             Record("dangling.wav", "two") + Record("folder.wav", "three");
    ASSERT_TRUE(Import(pack));
    EXPECT_EQ(Outside(), before);
    EXPECT_FALSE(fs::exists(outside + "/new.wav"));
    // symlink_status looks at the link itself rather than its target, so each must still be a
    // link.
    for (const char* link : {"link.wav", "dangling.wav", "folder.wav"})
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(sounds + "/" + link))) << link;
    // A taken name gets " (2)" before its extension, and the trigger points at the renamed file.
    const struct {
        const char* name;
        const char* contents;
    } extracted[] = {{"link (2).wav", "precious"}, {"dangling (2).wav", "two"},
                     {"folder (2).wav", "three"}};
    for (const auto& e : extracted) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sounds + "/" + e.name)));
        EXPECT_EQ(ReadTextFile(sounds + "/" + e.name), e.contents);
    }
    EXPECT_EQ(static_cast<CTriggerArray*>(sets.FindSet("Hostile"))->GetTrigger(0)->m_soundFile,
              sounds + "/link (2).wav");
}

TEST_F(HostilePackTest, PackCutShortAnywhereIsRefused) {
    // A genuine pack of two records, then every shorter prefix of it.
    const std::string first = SourceFile("first.wav", "0123456789");
    const std::string second = SourceFile("second.wav", "abcde");
    auto source = TriggerSets({"Default", "Combat"});
    auto& combat = static_cast<CTriggerArray&>(*source.FindSet("Combat"));
    combat.Add(std::make_unique<CTrigger>("orc", "kill orc", first));
    combat.Add(std::make_unique<CTrigger>("elf", "hail", second));
    const std::string packPath = root + "/whole.tpk";
    ASSERT_TRUE(ExportTriggerPackFile(source, "Combat", packPath, ui));
    const std::string whole = ReadTextFile(packPath);
    fs::remove(packPath);

    // The set is serialized alone to learn its length, from which the offsets of each part of the
    // exported pack follow; the first sound is 10 bytes and the second 5, the sizes added for the
    // second record and the pack's end.
    StringSink setBytes;
    {
        CArchive ar(setBytes);
        combat.Serialize(ar);
    }
    const std::size_t records = 2 + setBytes.data().size() + 2;
    const std::size_t firstContents = records + 1 + 9 + 280;
    const std::size_t secondRecord = firstContents + 10;
    const std::size_t secondContents = secondRecord + 1 + 10 + 280;
    ASSERT_EQ(whole.size(), secondContents + 5);

    // The trigger class's name: a class record that cannot be read whole
    // names no class.
    const std::size_t className = 2 + 7 + 2 + 2 + 2 + 2;
    ASSERT_EQ(whole.substr(className, 8), "CTrigger");

    const std::string endOfData = ArchiveErrorText(ArchiveEndOfFile);
    // Cuts inside the class name give a bad class, cuts before the records end the data, cuts in a
    // record's header fail the copy, and cuts in a sound's contents name that sound's path.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Strings expected;
        if (cut >= className && cut < className + 8)
            expected = {kArchiveError + ArchiveErrorText(ArchiveBadClass)};
        else if (cut < records)
            expected = {kArchiveError + endOfData};
        else if (cut < firstContents || (cut >= secondRecord && cut < secondContents))
            expected = {kCopyError + endOfData, kExtractError};
        else if (cut < secondRecord)
            expected = {"couldn't read " + sounds + "/first.wav from archive", kExtractError};
        else
            expected = {"couldn't read " + sounds + "/second.wav from archive", kExtractError};
        EXPECT_FALSE(Import(whole.substr(0, cut)));
        ExpectRefused(expected);
        EXPECT_TRUE(SoundsFolder().empty()) << "neither the whole first sound nor a cut one";
        // Stops at the first failing cut instead of repeating the failure for every later one.
        if (HasFailure())
            break;
    }
    // Since every refused import left the folder empty, the whole pack must still be accepted
    // afterwards.
    EXPECT_TRUE(Import(whole)) << "the whole pack is accepted";
}

TEST_F(HostilePackTest, DeclaredSizesBeyondTheDataEndTheImport) {
    // 2 GB announced, 10 bytes present: copied piece by piece until the data
    // runs out, never allocated whole.
    std::string pack = PackHead("Hostile", "big.wav", 1) + ArchiveString("big.wav") +
                       StatusBlock(0x7FFFFFFF) + "0123456789";
    EXPECT_FALSE(Import(pack));
    // The message names the sound's path inside the sounds folder, although no file is left there.
    ExpectRefused({"couldn't read " + sounds + "/big.wav from archive", kExtractError});
    EXPECT_TRUE(SoundsFolder().empty()) << "no cut-off file is left";
}

TEST_F(HostilePackTest, NegativeSizesAreRefusedBeforeAFileIsCreated) {
    // Both sizes give the generic archive error, and no sound file is created.
    for (std::int32_t size : {-1, INT32_MIN}) {
        SCOPED_TRACE(size);
        std::string pack = PackHead("Hostile", "neg.wav", 1) + ArchiveString("neg.wav") +
                           StatusBlock(size) + "data";
        EXPECT_FALSE(Import(pack));
        ExpectRefused({kCopyError + ArchiveErrorText(ArchiveGeneric), kExtractError});
        EXPECT_TRUE(SoundsFolder().empty());
    }
}

TEST_F(HostilePackTest, RecordCountBeyondTheRecordsEndsTheImport) {
    // The head announces 3 records but only one follows; reading the second runs out of data, and
    // the first sound is not kept either.
    EXPECT_FALSE(Import(PackHead("Hostile", "one.wav", 3) + Record("one.wav", "first")));
    ExpectRefused({kCopyError + ArchiveErrorText(ArchiveEndOfFile), kExtractError});
    EXPECT_TRUE(SoundsFolder().empty()) << "a refused pack puts no sound in place";
}

TEST_F(HostilePackTest, MalformedSetsAreArchiveErrors) {
    const std::string trigger =
        Bytes{0xFF, 0xFF, 0x02, 0x00, 0x08, 0x00, "CTrigger", 0x01, "t", 0x00, 0x00};
    const struct {
        const char* what;
        std::string set;
        int cause;
    } cases[] = {
        // The record count that follows is then read as a reference to index
        // 1, which is the trigger class, not an object.
        {"more triggers counted than present", Bytes{0x01, "S", 0x05, 0x00}.data + trigger,
         ArchiveBadIndex},
        {"unknown class",
         Bytes{0x01, "S", 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00, "CTriggerX", 0x00},
         ArchiveBadClass},
        {"a macro among the triggers",
         Bytes{0x01, "S", 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMacro", 0x01, "m",
               0x00},
         ArchiveBadClass},
        {"reference to an object not yet read", Bytes{0x01, "S", 0x01, 0x00, 0x05, 0x00},
         ArchiveBadIndex},
        {"class name too long",
         Bytes{0x01, "S", 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}.data +
             std::string(64, 'C'),
         ArchiveBadClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each set is framed like a one-record pack; the refusal comes while reading the set, so
        // only the archive error shows and no sound is extracted.
        EXPECT_FALSE(Import(Word(1) + c.set + Word(1) + Record("x.wav", "data")));
        ExpectRefused({kArchiveError + ArchiveErrorText(c.cause)});
        EXPECT_TRUE(SoundsFolder().empty());
    }
}

} // namespace
