/*
 * Tests how `CMudDoc` saves and loads its world list file. A new document must save to a fixed
 * byte layout, every older version must load with its defaults, a newer file must be refused and
 * never overwritten, and damaged sets must be repaired with messages in a set order. Failed loads
 * and saves are reported by cause and leave no partial state or stray files. The `MudDocFile`
 * fixture gives each test its own temporary folder and an `Environment` whose UI records messages,
 * whose legacy macro lookup reads `m_profileMacros`, and whose colour reset only counts calls.
 * `OldFile` builds older files with the core's own archive, so the loader is checked against the
 * same writer.
 */
#include "FakeUserInterface.h"
#include "TestBytes.h"

#include "persistence/Archive.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The 280 bytes of a new document, written out from the file layout by hand.
std::string newDocumentBytes() {
    // The expected bytes are written out by hand, not produced by the archive, so any change in
    // how a new document is serialized shows up in the hex comparison.
    std::string b = Bytes{0x09, 0x00, 0x00, 0x00,
                          0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00, "CTriggerArray",
                          0x07, "Default", 0x00, 0x00,
                          0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, "CMacroArray",
                          0x07, "Default", 0x0A, 0x00,
                          0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMacro", 0x02, "F1", 0x00};
    // `F2` to `F10` repeat one short pattern with the key name's length and the name itself. The
    // loop produces them so the table does not repeat nine times.
    for (int i = 2; i <= 10; ++i) {
        std::string key = "F" + std::to_string(i);
        b += std::string(Bytes{0x05, 0x80, static_cast<int>(key.size()), key, 0x00});
    }
    b += std::string(Bytes{0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, "CAliasArray",
                           0x07, "Default", 0x00, 0x00,
                           0x00, 0x00, 0x02, "/w",
                           0x00, 0x00, 0x03, 0x00, 0x01, ";",
                           0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00, "CSpeedWalkArray",
                           0x07, "Default", 0x06, 0x00,
                           0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, "CSpeedWalk", 0x01, "N", 0x05,
                           "North"});
    // The remaining default speed walks follow `N`, each using the same short record form.
    const char* rest[][2] = {{"S", "South"}, {"E", "East"}, {"W", "West"}, {"U", "Up"}, {"D", "Down"}};
    for (auto& r : rest)
        b += std::string(Bytes{0x14, 0x80, 0x01, r[0], static_cast<int>(std::strlen(r[1])), r[1]});
    return b;
}

std::string readFile(const fs::path& p) {
    // Both helpers use binary mode, so the bytes compared are exactly those on disk.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Writes a world list of any version with the core's own archive, for the
// loading cases.
struct OldFile {
    // Written as the first word. The writer below chooses which sections follow from it, so one
    // value reproduces any older layout.
    int version;
    std::vector<std::shared_ptr<CWorld>> worlds;
    // Only versions below 2 write these, as a plain object array in place of trigger and macro
    // sets.
    std::vector<std::shared_ptr<CTrigger>> oldTriggers; // versions 0 and 1
    std::uint16_t speedWalk = 1;
    std::string prefix = "#";
    std::uint16_t stacking = 1;
    std::uint16_t helpLevel = 3;
    std::string stackChar = "|";
    // `bytes()` trims the filled macro set down to this many keys. Values below 10 give the loader
    // a macro set it must repair.
    int macroCount = 10;

    std::string bytes() const {
        // Every object must outlive the archive: it remembers them by address.
        CSetList triggers(CTriggerArray::classCTriggerArray);
        CSetList macros(CMacroArray::classCMacroArray);
        CSetList aliases(CAliasArray::classCAliasArray);
        CSetList walks(CSpeedWalkArray::classCSpeedWalkArray);
        StringSink sink;
        CArchive ar(sink);
        ar.WriteWord(static_cast<std::uint16_t>(version));
        WriteObjectArray(ar, worlds);
        auto list = [&](CSetList& l) { l.Serialize(ar); };
        // Sections are cumulative by version: triggers and macros from 2, aliases from 3, speed
        // walk flag and prefix from 4, stacking from 5, help level from 6, stacking character from
        // 7, and speed walk sets from 9. Version 8 writes nothing beyond 7, so it differs from 7
        // only in how the loader treats it.
        if (version < 2) {
            WriteObjectArray(ar, oldTriggers);
        } else {
            auto t = std::make_shared<CTriggerArray>("Default");
            t->Add(std::make_unique<CTrigger>("hungry", "eat"));
            triggers.Add(t);
            list(triggers);
            auto m = std::make_shared<CMacroArray>("Default");
            m->FillWithKeys();
            while (m->GetCount() > macroCount)
                m->RemoveAt(m->GetCount() - 1);
            macros.Add(m);
            list(macros);
        }
        if (version >= 3) {
            auto a = std::make_shared<CAliasArray>("Default");
            a->Add(std::make_unique<CAlias>("k", "kill"));
            aliases.Add(a);
            list(aliases);
        }
        if (version >= 4) {
            ar.WriteWord(speedWalk);
            ar.WriteString(prefix);
        }
        if (version >= 5)
            ar.WriteWord(stacking);
        if (version >= 6)
            ar.WriteWord(helpLevel);
        if (version >= 7)
            ar.WriteString(stackChar);
        if (version >= 9) {
            auto w = std::make_shared<CSpeedWalkArray>("Default");
            w->Add(std::make_unique<CSpeedWalk>('X', "Xyzzy"));
            walks.Add(w);
            list(walks);
        }
        return sink.data();
    }
};

class MudDocFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so concurrent runs and tests do
        // not share files. `remove_all` first clears what an earlier run left behind.
        m_dir = fs::temp_directory_path() /
                ("tarn_doc_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "WorldLis.mud").string();
    }
    void TearDown() override {
        // The hook is cleared and write permission restored before removal, so a test that stops
        // early cannot break later tests or leave an undeletable folder.
        AtomicFileWriter::s_faultHook = nullptr;
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }

    CMudDoc::Environment env() {
        CMudDoc::Environment e;
        e.ui = &m_ui;
        // Stands in for macros kept outside the file. An unknown key gives an empty text.
        e.legacyMacro = [this](const std::string& key) {
            auto it = m_profileMacros.find(key);
            return it == m_profileMacros.end() ? std::string() : it->second;
        };
        e.resetOldColours = [this] { ++m_colourResets; };
        return e;
    }

    fs::path m_dir;
    std::string m_path;
    FakeUserInterface m_ui;
    std::map<std::string, std::string> m_profileMacros;
    int m_colourResets = 0;
};

} // namespace

// After the byte check, the file is reopened and saved again. The second save must reproduce the
// same bytes and leave the document unmodified, and loading a new document must raise no message
// or help topic.
TEST_F(MudDocFile, NewDocumentIsTheKnown280Bytes) {
    CMudDoc doc(env());
    doc.OnNewDocument();
    ASSERT_TRUE(doc.OnSaveDocument(m_path));
    std::string bytes = readFile(m_path);
    EXPECT_EQ(bytes.size(), 280u);
    EXPECT_EQ(Hex(bytes), Hex(newDocumentBytes()));

    CMudDoc back(env());
    ASSERT_TRUE(back.OnOpenDocument(m_path));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(m_ui.helpTopics.empty());
    ASSERT_TRUE(back.OnSaveDocument(m_path));
    EXPECT_EQ(readFile(m_path), bytes); // saving again writes the same file
    EXPECT_FALSE(back.IsModified());
}

TEST_F(MudDocFile, EveryOlderVersionLoadsAsDescribed) {
    // Only `F1` and `F10` have profile texts, so the upgrade path can be seen filling the first
    // and the last macro.
    m_profileMacros = {{"F1", "kill orc"}, {"F10", "flee"}};
    struct Expect {
        int version;
        int speedWalk;
        const char* prefix;
        int stacking;
        const char* stackChar;
        bool help;
        bool colourReset;
        const char* firstWalkKey;
    };
    // Sections a version lacks take the loader's defaults. Versions 1 and 3 get speed walk and
    // stacking off, `"/w"` and `";"`. Version 5 reads its flags and prefix but still gets `";"`,
    // since the stacking character only comes with 7. The help topic appears below 7, colours are
    // reset below 8, and only 9 carries its own speed walk set, starting at `X`.
    const Expect cases[] = {
        {1, 0, "/w", 0, ";", true, true, "N"},
        {3, 0, "/w", 0, ";", true, true, "N"},
        {5, 1, "#", 1, ";", true, true, "N"},
        {7, 1, "#", 1, "|", false, true, "N"},
        {8, 1, "#", 1, "|", false, false, "N"},
        {9, 1, "#", 1, "|", false, false, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        m_ui = FakeUserInterface();
        m_colourResets = 0;
        // `oldTriggers` is filled for every case but written only below version 2.
        OldFile f{c.version, {}, {}};
        f.worlds.push_back(std::make_shared<CWorld>());
        f.worlds[0]->m_name = "Mud";
        f.oldTriggers = {std::make_shared<CTrigger>("a", "1"), std::make_shared<CTrigger>("b", "2")};
        writeFile(m_path, f.bytes());

        CMudDoc doc(env());
        ASSERT_TRUE(doc.OnOpenDocument(m_path)) << (m_ui.messages.empty() ? "" : m_ui.messages.back());
        EXPECT_EQ(doc.m_speedWalkEnabled, c.speedWalk);
        EXPECT_EQ(doc.m_speedWalkPrefix, c.prefix);
        EXPECT_EQ(doc.m_stackingEnabled, c.stacking);
        EXPECT_EQ(doc.m_stackingChar, c.stackChar);
        EXPECT_EQ(doc.GetWorldCount(), 1);
        EXPECT_EQ(m_ui.helpTopics, c.help ? std::vector<int>{20} : std::vector<int>{});
        EXPECT_EQ(m_colourResets, c.colourReset ? 1 : 0);
        // Looked up as `"default"` while written as `"Default"`, so speed walk set lookup ignores
        // case.
        ASSERT_NE(doc.FindSpeedWalkSet("default"), nullptr);
        EXPECT_EQ(doc.FindSpeedWalkSet("default")->GetSpeedWalk(0)->GetName(), c.firstWalkKey);
        ASSERT_NE(doc.FindAliasSet("Default"), nullptr);
        auto* macros = doc.FindMacroSet("Default");
        ASSERT_NE(macros, nullptr);
        ASSERT_EQ(macros->GetCount(), 10);
        auto* triggers = doc.FindTriggerSet("Default");
        ASSERT_NE(triggers, nullptr);
        // Version 1 files are upgraded: the old triggers become the default set in order, the
        // macros take their texts from the profile, and the alias set is empty because that
        // version has none. The message is also a notice rather than an error.
        if (c.version < 2) {
            EXPECT_EQ(m_ui.messages, std::vector<std::string>{
                                         "Upgrading your world list to new format with multiple "
                                         "macro / trigger setups."});
            EXPECT_EQ(m_ui.notices, m_ui.messages); // an upgrade is no fault
            ASSERT_EQ(triggers->GetCount(), 2);
            EXPECT_EQ(triggers->GetTrigger(0)->GetName(), "a");
            EXPECT_EQ(triggers->GetTrigger(1)->GetName(), "b");
            EXPECT_EQ(macros->GetMacro(0)->m_text, "kill orc");
            EXPECT_EQ(macros->GetMacro(9)->m_text, "flee");
            EXPECT_EQ(doc.FindAliasSet("Default")->GetCount(), 0);
        } else {
            EXPECT_TRUE(m_ui.messages.empty());
            EXPECT_EQ(triggers->GetTrigger(0)->GetName(), "hungry");
        }
    }
}

TEST_F(MudDocFile, NewerFileIsRefusedAndNeverOverwritten) {
    OldFile f{9, {}, {}};
    std::string bytes = f.bytes();
    // Overwrites the first byte, where the version word begins, so the file claims version 10, one
    // past the 9 the loader accepts.
    bytes[0] = 10;
    writeFile(m_path, bytes);
    CMudDoc doc(env());
    // The open reports success but loads nothing and marks the document so it will not be saved.
    EXPECT_TRUE(doc.OnOpenDocument(m_path));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Error: World List file is a newer version than program, can not "
                                "load, aborting load.");
    EXPECT_TRUE(m_ui.notices.empty()); // an error, shown as one
    EXPECT_EQ(doc.GetWorldCount(), 0);
    EXPECT_EQ(doc.m_triggerSets.GetCount(), 0);
    EXPECT_TRUE(doc.IsSaveRefused());

    doc.SetPathName(m_path);
    // Both saves return true yet leave the file as it was. Only one message is added after the
    // load's, so the refusal is reported once.
    EXPECT_TRUE(doc.DoSave());
    EXPECT_TRUE(doc.DoSave());
    EXPECT_EQ(readFile(m_path), bytes);
    EXPECT_EQ(m_ui.messages.size(), 2u); // told once that the save was refused
}

TEST_F(MudDocFile, RepairMessagesComeInOrder) {
    OldFile f{9, {}, {}};
    // Nine macros, and world set names that do not exist, trigger the repairs. The messages come
    // in this order: macros, then the alias set, then the trigger set.
    f.macroCount = 9;
    auto w = std::make_shared<CWorld>();
    w->m_aliasSet = "Gone";
    w->m_triggerSet = "Missing";
    w->m_speedWalkSet = "Absent";
    f.worlds.push_back(w);
    m_profileMacros = {{"F3", "look"}};
    writeFile(m_path, f.bytes());

    CMudDoc doc(env());
    ASSERT_TRUE(doc.OnOpenDocument(m_path));
    EXPECT_EQ(m_ui.messages,
              (std::vector<std::string>{
                  "Fixing internal error in data file: invalid number of entries in macro file.",
                  "Fixing internal error in data file: can't find alias set for world",
                  "Fixing internal error in data file: can't find trigger set for world"}));
    auto* macros = doc.FindMacroSet("Default");
    // The macro set is refilled to ten keys. `F3` takes `"look"` from the profile at index 2, and
    // the tenth key is `F10`.
    ASSERT_EQ(macros->GetCount(), 10);
    EXPECT_EQ(macros->GetMacro(2)->m_text, "look");
    EXPECT_EQ(macros->GetMacro(9)->GetName(), "F10");
    EXPECT_EQ(doc.GetWorld(0)->m_aliasSet, "Default");
    EXPECT_EQ(doc.GetWorld(0)->m_triggerSet, "Default");
    // A missing speed walk set name is kept as it is, with no message, unlike missing alias and
    // trigger sets.
    EXPECT_EQ(doc.GetWorld(0)->m_speedWalkSet, "Absent");
}

TEST_F(MudDocFile, MissingDefaultSetsAreRepairedOnSave) {
    writeFile(m_path, "");
    CMudDoc doc(env());
    // A zero-length file opens with no sets at all. The default sets are only created when saving,
    // each with its own message, and the new macro set then also gets the entry count repair.
    ASSERT_TRUE(doc.OnOpenDocument(m_path)); // a zero-length file is an empty document
    EXPECT_EQ(doc.m_aliasSets.GetCount(), 0);
    ASSERT_TRUE(doc.OnSaveDocument(m_path));
    EXPECT_EQ(m_ui.messages,
              (std::vector<std::string>{
                  "Fixing internal error in data file: no default alias set.",
                  "Fixing internal error in data file: no default trigger set.",
                  "Fixing internal error in data file: no default macro set.",
                  "Fixing internal error in data file: invalid number of entries in macro file."}));
}

TEST_F(MudDocFile, LoadFailuresAreReportedAndLeaveNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // The first three cases come from a valid layout cut after 120 bytes, an unknown class name,
    // and a macro set where the trigger sets belong; a single byte is the fourth. Each must fail
    // with the same message and leave no worlds or trigger sets.
    std::string full = newDocumentBytes();
    const Case cases[] = {
        {"cut inside the macros", full.substr(0, 120), "Unexpected file format."},
        {"unknown class", Bytes{0x09, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, "CXY"},
         "Unexpected file format."},
        {"a macro set in the trigger list",
         Bytes{0x09, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00,
               "CMacroArray", 0x00, 0x00, 0x00},
         "Unexpected file format."},
        {"a single byte", Bytes{0x09}, "Unexpected file format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui = FakeUserInterface();
        writeFile(m_path, c.bytes);
        CMudDoc doc(env());
        EXPECT_FALSE(doc.OnOpenDocument(m_path));
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(doc.GetWorldCount(), 0);
        EXPECT_EQ(doc.m_triggerSets.GetCount(), 0);
    }

    m_ui = FakeUserInterface();
    CMudDoc doc(env());
    EXPECT_FALSE(doc.OnOpenDocument((m_dir / "nope.mud").string()));
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{(m_dir / "nope.mud").string() +
                                                      " was not found."});
}

TEST_F(MudDocFile, FailedSavesLeaveThePreviousFileIntact) {
    CMudDoc doc(env());
    doc.OnNewDocument();
    ASSERT_TRUE(doc.OnSaveDocument(m_path));
    std::string before = readFile(m_path);
    auto w = std::make_shared<CWorld>();
    w->m_name = "Changed";
    doc.AddWorld(w);

    // These are static so the hook lambda can reach them without capturing anything. With
    // `writesLeft` at 0, the first call naming `failAt` throws a disk-full error.
    static const char* failAt = nullptr;
    static int writesLeft = 0;
    AtomicFileWriter::s_faultHook = [](const char* step) {
        if (std::string(step) == failAt && writesLeft-- <= 0)
            throw CFileException(FileDiskFull, "injected");
    };
    struct Case {
        const char* step;
        int after;
        std::string message;
    };
    // Putting the new file in the old one's place is a file operation on the
    // path, told like the file's creation.
    const Case cases[] = {{"write", 0, "Failed to save document."},
                          {"fsync", 0, "Failed to save document."},
                          {"rename", 0, "Disk full while accessing " + m_path + "."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        failAt = c.step;
        writesLeft = c.after;
        m_ui = FakeUserInterface();
        EXPECT_FALSE(doc.OnSaveDocument(m_path));
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(readFile(m_path), before);
    }
    AtomicFileWriter::s_faultHook = nullptr;
    // No temporary files are left beside the world list.
    int files = 0;
    // Counting every entry in the folder checks that no temporary file remains beside the world
    // list after the failed saves.
    for (auto& e : fs::directory_iterator(m_dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);

}

// A world list whose file cannot be made, or not put in place, is told by
// the cause, with the path, as a load is; "Failed to save document." is for
// what fails while it is written.
TEST_F(MudDocFile, FileThatCannotBeCreatedIsToldByItsCause) {
    CMudDoc doc(env());
    doc.OnNewDocument();
    writeFile((m_dir / "plain").string(), "not a folder");
    fs::create_directories(m_dir / "folder.mud");
    struct Case {
        const char* name;
        std::string path;
        std::string message; // %1 is the path
        bool needsNonRoot;
    };
    // Each case needs a different cause: a missing folder, a plain file used as a folder, a folder
    // without write permission, and a folder where the file should be. `%1` in the message is
    // replaced by the case's path.
    const Case cases[] = {
        {"folder missing", (m_dir / "gone" / "WorldLis.mud").string(), "%1 was not found.", false},
        {"folder is a file", (m_dir / "plain" / "WorldLis.mud").string(),
         "%1 contains an invalid path.", false},
        {"folder not writable", m_path, "Access to %1 was denied.", true},
        {"a folder in the file's place", (m_dir / "folder.mud").string(),
         "Access to %1 was denied.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A process running as root can write without owner write permission, so the permission
        // case is skipped for root.
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // root writes anywhere
        if (c.needsNonRoot)
            fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        m_ui = FakeUserInterface();
        EXPECT_FALSE(doc.OnSaveDocument(c.path));
        std::string expected = c.message;
        expected.replace(expected.find("%1"), 2, c.path);
        EXPECT_EQ(m_ui.messages, std::vector<std::string>{expected});
        // Permission is restored after each case so the following cases, and removal of the
        // folder, still work.
        fs::permissions(m_dir, fs::perms::owner_all);
    }
}

TEST(MudDoc, FindWorldByNameOrByHostAndPort) {
    FakeUserInterface ui;
    CMudDoc doc({&ui, {}, {}});
    auto add = [&](const char* name, const char* host, std::uint16_t port) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        doc.AddWorld(w);
        return w.get();
    };
    CWorld* a = add("MyMud", "mud.example.org", 4000);
    CWorld* b = add("Other", "MUD.example.org", 5000);
    struct Case {
        const char* key;
        std::uint16_t port;
        CWorld* found;
    };
    // With port 0 the key is matched against world names, ignoring case but not trailing spaces.
    // With a port it is matched against host and port, ignoring case in the host. A name with a
    // port matches nothing, and so does a host without one.
    const Case cases[] = {
        {"mymud", 0, a},          {"mud.example.org", 0, nullptr}, {"mud.example.org", 4000, a},
        {"mud.example.org", 5000, b}, {"MyMud", 4000, nullptr},    {"Other ", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ":" + std::to_string(c.port));
        EXPECT_EQ(doc.FindWorld(c.key, c.port), c.found);
    }
}

TEST(MudDoc, TriggerSetForEditingFallsBackToDefault) {
    FakeUserInterface ui;
    CMudDoc doc({&ui, {}, {}});
    doc.OnNewDocument();
    CWorld w;
    w.m_triggerSet = "Gone";
    // An unknown set name falls back to the default set and shows a message. The world keeps
    // `"Gone"`, but the document is marked as modified.
    EXPECT_EQ(doc.TriggerSetForEditing(w), doc.FindTriggerSet("Default"));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot find trigger list for this world, "
                                                    "switching to default trigger list."});
    EXPECT_EQ(w.m_triggerSet, "Gone");
    EXPECT_TRUE(doc.IsModified());

    CMudDoc empty({&ui, {}, {}});
    // A document that was never given a new document's sets has no default, so the result is null.
    EXPECT_EQ(empty.TriggerSetForEditing(w), nullptr);
}
