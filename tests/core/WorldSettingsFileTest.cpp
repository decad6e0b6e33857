/*
 * Tests the settings file kept beside a world list, named after the list with ".json" appended,
 * and how CMudDoc writes, reads and repairs it. A save writes entries for worlds with settings,
 * plus the timer sets, and carries through keys it does not know. A load matches entries to worlds
 * by shown name and order. A file that cannot be read at all leaves every world's TLS unknown and
 * is moved aside on the next save, while a bad value costs only its own key and is written back as
 * found. The world list editor and the set manager must keep these settings in step.
 */
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"
#include "ScratchDir.h"

#include "editors/SetManager.h"
#include "editors/WorldListEditor.h"
#include "persistence/MudDoc.h"
#include "persistence/WorldSettingsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

class WorldSettingsFileTest : public ScratchDirTest {
protected:
    std::unique_ptr<CMudDoc> newDoc() {
        return std::make_unique<CMudDoc>(CMudDoc::Environment{&ui, {}, {}});
    }
    // A document with these worlds (name, host), saved at `list`.
    std::unique_ptr<CMudDoc> docWith(std::initializer_list<const char*> names) {
        auto doc = newDoc();
        doc->OnNewDocument();
        for (const char* name : names) {
            auto w = std::make_shared<CWorld>();
            w->m_name = name;
            w->m_host = std::string(name) + ".example";
            w->m_port = 4000;
            doc->AddWorld(w);
        }
        return doc;
    }
    std::unique_ptr<CMudDoc> load() {
        auto doc = newDoc();
        // Opening must succeed even when the settings file is damaged, since only the list itself
        // has to be readable.
        EXPECT_TRUE(doc->OnOpenDocument(list));
        return doc;
    }
    static json readJson(const std::string& path) { return json::parse(ReadBytes(path)); }

    void SetUp() override {
        ScratchDirTest::SetUp();
        list = Path("WorldLis.mud");
        side = Path("WorldLis.mud.json");
    }

    FakeUserInterface ui;
    // Inside the scratch folder, which exists from SetUp on.
    std::string list, side;
};

} // namespace

TEST_F(WorldSettingsFileTest, SettingsGoBesideTheWorldListAndComeBack) {
    auto doc = docWith({"Dune", "Plain", "Icesus"});
    doc->m_worlds[0]->m_settings.tls = true;
    // Trust binds the fingerprint to a host and port, and these are written as trustedHost and
    // trustedPort. The third world has TLS but no trust, so its entry has an empty
    // trustedCertificate and no address keys.
    doc->m_worlds[0]->m_settings.Trust("AB:CD:EF", "Dune.example", 4000);
    doc->m_worlds[2]->m_settings.tls = true;
    ASSERT_TRUE(doc->OnSaveDocument(list));

    // Only the worlds with settings have entries; every known key is written.
    const json file = readJson(side);
    // ordered_json keeps keys in the order they are written, so this comparison also pins that
    // order. The second world, left at defaults, has no entry.
    EXPECT_EQ(file, json::parse(R"({"worlds": [
        {"name": "Dune", "tls": true, "trustedCertificate": "AB:CD:EF",
         "trustedHost": "Dune.example", "trustedPort": 4000},
        {"name": "Icesus", "tls": true, "trustedCertificate": ""}]})"));

    auto again = load();
    ASSERT_EQ(again->GetWorldCount(), 3);
    EXPECT_EQ(again->GetWorld(0)->m_settings, doc->m_worlds[0]->m_settings);
    EXPECT_TRUE(again->GetWorld(1)->m_settings.IsDefault());
    EXPECT_TRUE(again->GetWorld(2)->m_settings.tls);
    EXPECT_TRUE(ui.messages.empty());

    // Saving what was loaded writes the same file again.
    const std::string before = ReadBytes(side);
    // A byte-identical rewrite shows that loading loses nothing and adds nothing.
    ASSERT_TRUE(again->OnSaveDocument(list));
    EXPECT_EQ(ReadBytes(side), before);
}

TEST_F(WorldSettingsFileTest, KeysThisVersionDoesNotKnowAreKept) {
    auto doc = docWith({"Dune"});
    ASSERT_TRUE(doc->OnSaveDocument(list));
    // Unknown keys sit both inside an entry and at the top level, and one entry names a world the
    // list lacks.
    WriteBytes(side, R"({"format": 3, "worlds": [
        {"name": "Dune", "tls": true, "gmcp": false, "media": {"volume": 40}},
        {"name": "Gone", "tls": true}], "later": [1, 2]})");

    auto loaded = load();
    EXPECT_TRUE(loaded->GetWorld(0)->m_settings.tls);
    loaded->GetWorld(0)->m_settings.trustedCertificate = "01:02";
    // The written file puts known keys first, then the entry's unknown ones, and puts "worlds"
    // before the unknown top-level keys. The entry of the missing world is gone.
    ASSERT_TRUE(loaded->OnSaveDocument(list));

    // The entry of a world no longer in the list is not written again.
    EXPECT_EQ(readJson(side), json::parse(R"({"worlds": [
        {"name": "Dune", "tls": true, "trustedCertificate": "01:02", "gmcp": false,
         "media": {"volume": 40}}], "format": 3, "later": [1, 2]})"));
}

TEST_F(WorldSettingsFileTest, ADesignFormatListWithoutSettingsStaysByteForByte) {
    // A world list as the original program wrote it, with a world, and no
    // settings file: loading and saving it (in place and elsewhere) leaves
    // its bytes as they were and creates no settings file.
    auto doc = docWith({"Zork"});
    ASSERT_TRUE(doc->OnSaveDocument(list));
    // A list whose worlds all have default settings gets no settings file at all.
    ASSERT_FALSE(fs::exists(side));
    const std::string original = ReadBytes(list);

    auto loaded = load();
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    EXPECT_EQ(ReadBytes(list), original);
    const std::string elsewhere = Path("Copy.mud");
    // Saving under another name reproduces the list's bytes and still makes no settings file
    // beside either path.
    ASSERT_TRUE(loaded->OnSaveDocument(elsewhere));
    EXPECT_EQ(ReadBytes(elsewhere), original);
    EXPECT_FALSE(fs::exists(side));
    EXPECT_FALSE(fs::exists(elsewhere + ".json"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WorldSettingsFileTest, AnExistingFileIsKeptUpToDateWhenSettingsGoBackToDefaults) {
    auto doc = docWith({"Dune"});
    doc->m_worlds[0]->m_settings.tls = true;
    ASSERT_TRUE(doc->OnSaveDocument(list));
    // Once the file exists, a return to defaults rewrites it with an empty list. Leaving the old
    // file would bring TLS back on the next load.
    doc->m_worlds[0]->m_settings.tls = false;
    ASSERT_TRUE(doc->OnSaveDocument(list));
    EXPECT_EQ(readJson(side), json::parse(R"({"worlds": []})"));
    EXPECT_TRUE(load()->GetWorld(0)->m_settings.IsDefault());
}

TEST_F(WorldSettingsFileTest, SaveAsWritesTheSettingsBesideTheNewPath) {
    auto doc = docWith({"Dune"});
    doc->m_worlds[0]->m_settings.tls = true;
    const std::string other = Path("Other.mud");
    // The settings follow the new path, and nothing is written beside the old one.
    ASSERT_TRUE(doc->OnSaveDocument(other));
    EXPECT_TRUE(readJson(other + ".json")["worlds"][0]["tls"].get<bool>());
    EXPECT_FALSE(fs::exists(side));
}

TEST_F(WorldSettingsFileTest, WorldsAreMatchedByTheNameTheyShowAndInOrder) {
    // Two worlds of one name take the entries of that name in turn; a
    // Windows-1252 name matches the entry written as the text it shows.
    auto doc = docWith({"Twin", "Caf\xE9", "Twin"});
    // Entries are handed out per name in file order: the first world of a repeated name takes the
    // first entry of that name, and the second world takes the next. The 8-bit name in the list
    // matches the entry holding the same text in the file's encoding.
    ASSERT_TRUE(doc->OnSaveDocument(list));
    WriteBytes(side, R"({"worlds": [
        {"name": "Twin", "trustedCertificate": "11"},
        {"name": "Café", "tls": true},
        {"name": "Twin", "trustedCertificate": "22"}]})");
    auto loaded = load();
    EXPECT_EQ(loaded->GetWorld(0)->m_settings.trustedCertificate, "11");
    EXPECT_TRUE(loaded->GetWorld(1)->m_settings.tls);
    EXPECT_EQ(loaded->GetWorld(2)->m_settings.trustedCertificate, "22");

    // And they are written back under the same names, in the list's order.
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    const json written = readJson(side)["worlds"];
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1]["name"], "Café");
    EXPECT_EQ(written[2]["trustedCertificate"], "22");

    // The first of two worlds of one name keeps its (default) entry while
    // the second has settings, or the second's would go to the first.
    loaded->GetWorld(0)->m_settings = {};
    // The first twin was reset to defaults before this save. It must still get an entry, or on
    // reload the second twin's "22" would go to the first.
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    auto again = load();
    EXPECT_TRUE(again->GetWorld(0)->m_settings.IsDefault());
    EXPECT_EQ(again->GetWorld(2)->m_settings.trustedCertificate, "22");
}

TEST_F(WorldSettingsFileTest, AFileThatCannotBeReadAtAllFailsClosed) {
    // Each case is a file of which no part can be used: invalid JSON, the wrong top-level shape,
    // bytes that are not text, a number too large, or nesting past the 64-level limit, closed or
    // not. The two nesting cases use 200000 brackets.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"invalid JSON", R"({"worlds": [{"name": "Dune", "tls": tru)",
         "not valid JSON (parse error at line 1"},
        {"not an object", "[1, 2]", "it must hold a JSON object"},
        {"worlds not a list", R"({"worlds": {"Dune": {}}})", "\"worlds\" must be a list"},
        {"not text", "\xFF\xFE{}", "not valid JSON"},
        {"number overflow", R"({"worlds": [], "size": 1E99999})", "not valid JSON (number overflow"},
        {"deep nesting", "{\"worlds\": [], \"x\": " + std::string(200000, '[') +
                             std::string(200000, ']') + "}",
         "nested more than 64 levels deep"},
        {"deep nesting, unclosed", std::string(200000, '['), "nested more than 64 levels deep"},
    };
    // round counts the copies kept so far. They stay in the scratch folder across cases, so each
    // new copy must take a new name.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        auto doc = docWith({"Dune", "Plain"});
        // The first world is saved with TLS on, so the "tls false" read below cannot come from the
        // saved file.
        doc->m_worlds[0]->m_settings.tls = true;
        ASSERT_TRUE(doc->OnSaveDocument(list));
        WriteBytes(side, c.text);

        auto loaded = load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(side), std::string::npos);
        EXPECT_NE(ui.messages[0].find(c.reason), std::string::npos) << ui.messages[0];
        // The world list itself loads. Whether a world wanted TLS cannot be
        // told, so none of them is taken to be a plain one.
        ASSERT_EQ(loaded->GetWorldCount(), 2);
        // Even the world saved with TLS reads as off and unknown, because the unreadable file
        // cannot say which world wanted TLS.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(loaded->GetWorld(i)->m_settings.tls);
            EXPECT_TRUE(loaded->GetWorld(i)->m_settings.tlsUnknown);
        }
        // Loading leaves the damaged file untouched.
        EXPECT_EQ(ReadBytes(side), c.text);

        // The next save keeps the damaged file under a name of its own and
        // writes a new one, which still says that TLS is not known; an
        // earlier kept file is not overwritten.
        ASSERT_TRUE(loaded->OnSaveDocument(list));
        // Round 0 keeps the file as ".damaged", round 1 as ".damaged-2", round 2 as ".damaged-3",
        // so no copy kept earlier is overwritten.
        const std::string aside =
            side + ".damaged" + (round == 0 ? "" : "-" + std::to_string(round + 1));
        EXPECT_EQ(ReadBytes(aside), c.text);
        // notices are never cleared in this loop, so there is one per file kept so far.
        ASSERT_EQ(ui.notices.size(), static_cast<std::size_t>(round + 1));
        EXPECT_NE(ui.notices.back().find(aside), std::string::npos);
        ui.messages.clear();
        auto again = load();
        EXPECT_TRUE(ui.messages.empty());
        // The new file records tlsUnknown, so the unknown state survives the repair.
        EXPECT_TRUE(again->GetWorld(0)->m_settings.tlsUnknown);
        EXPECT_TRUE(again->GetWorld(1)->m_settings.tlsUnknown);
        ++round;
    }
}

// A bad value costs that key of that entry and no more; it stays in the file
// until the setting is given a value of its own.
TEST_F(WorldSettingsFileTest, DamageInOneEntryCostsOnlyThatKey) {
    const std::string dune = R"({"name": "Dune", "tls": true, "trustedCertificate": "AA:BB",
                                  "trustedHost": "Dune.example", "trustedPort": 4000})";
    const std::string plain = R"({"name": "Plain", "gameData": false})";
    // From the table: a bad "tls" leaves TLS off and unknown, even beside a readable "tlsUnknown"
    // false. A bad trust value or port loses the trust but keeps TLS. A bad value in the second
    // world's entry costs only its switch. An entry that is not an object, or has no name, is
    // skipped while the entries around it are read.
    const struct {
        const char* what;
        std::string file;
        const char* problem;
        // What the two worlds keep: Dune's TLS, whether that is known, its
        // trust; Plain's game data switch.
        bool duneTls, duneUnknown;
        const char* duneTrust;
        bool plainGameData;
    } cases[] = {
        {"a bad TLS value", R"({"worlds": [{"name": "Dune", "tls": "yes",
            "trustedCertificate": "AA:BB"}, )" + plain + "]}",
         "the entry of world \"Dune\": \"tls\" must be true or false", false, true, "AA:BB",
         false},
        {"a bad TLS value and a readable tlsUnknown", R"({"worlds": [{"name": "Dune",
            "tlsUnknown": false, "tls": 1}, )" + plain + "]}",
         "\"tls\" must be true or false", false, true, "", false},
        {"a bad trust value", R"({"worlds": [{"name": "Dune", "tls": true,
            "trustedCertificate": 12}, )" + plain + "]}",
         "\"trustedCertificate\" must be a text", true, false, "", false},
        {"a bad value in another entry", R"({"worlds": [)" + dune +
                                             R"(, {"name": "Plain", "gameData": "off"}]})",
         "the entry of world \"Plain\": \"gameData\" must be true or false", true, false,
         "AA:BB", true},
        {"a port too large", R"({"worlds": [{"name": "Dune", "tls": true,
            "trustedCertificate": "AA:BB", "trustedHost": "dune.example",
            "trustedPort": 18446744073709551615}, )" + plain + "]}",
         "\"trustedPort\" is too large", true, false, "", false},
        {"an entry that is not an object", R"({"worlds": ["Plain", )" + dune + "]}",
         "an entry that is not a JSON object", true, false, "AA:BB", true},
        {"an entry without a name", R"({"worlds": [{"tls": false}, )" + dune + ", " + plain +
                                        "]}",
         "an entry without a \"name\" text", true, false, "AA:BB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.notices.clear();
        auto doc = docWith({"Dune", "Plain"});
        ASSERT_TRUE(doc->OnSaveDocument(list));
        WriteBytes(side, c.file);

        auto loaded = load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.problem), std::string::npos) << ui.messages[0];
        const WorldSettings& d = loaded->GetWorld(0)->m_settings;
        EXPECT_EQ(d.tls, c.duneTls);
        EXPECT_EQ(d.tlsUnknown, c.duneUnknown);
        // TrustFor is given a lower-case host. It still matches because hosts are compared without
        // regard to case, as the trust test below shows.
        EXPECT_EQ(d.TrustFor("dune.example", 4000), c.duneTrust);
        EXPECT_EQ(loaded->GetWorld(1)->m_settings.gameData, c.plainGameData);

        // Saving moves nothing aside and loses nothing: what could not be
        // read is written back as it was, and reads back the same.
        loaded->SetModifiedFlag();
        ASSERT_TRUE(loaded->OnSaveDocument(list));
        // Partial damage is not handled like an unreadable file: there is no notice and nothing is
        // moved aside.
        EXPECT_TRUE(ui.notices.empty());
        EXPECT_FALSE(fs::exists(side + ".damaged"));
        ui.messages.clear();
        auto again = load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.problem), std::string::npos) << ui.messages[0];
        // The settings read back equal after the round trip, and the entry count matches the file,
        // so even skipped entries were written back.
        EXPECT_EQ(again->GetWorld(0)->m_settings, d);
        EXPECT_EQ(again->GetWorld(1)->m_settings, loaded->GetWorld(1)->m_settings);
        EXPECT_EQ(readJson(side)["worlds"].size(), json::parse(c.file)["worlds"].size());
    }

    // Deciding replaces the damaged value: ticking TLS, or choosing plain.
    for (bool on : {true, false}) {
        WriteBytes(side, R"({"worlds": [{"name": "Dune", "tls": "yes"}]})");
        auto loaded = load();
        // For either choice, DecideTls replaces the damaged value and clears tlsUnknown, so the
        // reload names no problem.
        loaded->GetWorld(0)->m_settings.DecideTls(on);
        ASSERT_TRUE(loaded->OnSaveDocument(list));
        ui.messages.clear();
        auto again = load();
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(again->GetWorld(0)->m_settings.tls, on);
        EXPECT_FALSE(again->GetWorld(0)->m_settings.tlsUnknown);
    }
}

TEST_F(WorldSettingsFileTest, TrustHoldsForItsHostAndPortOnly) {
    auto doc = docWith({"Dune"});
    CWorld& w = *doc->m_worlds[0];
    w.m_settings.tls = true;
    w.m_settings.Trust("AA:BB", w.m_host, w.m_port);
    ASSERT_TRUE(doc->OnSaveDocument(list));
    auto loaded = load();
    const WorldSettings& s = loaded->GetWorld(0)->m_settings;
    // Host comparison ignores case, but the port must match exactly, and any other host gets no
    // trust.
    EXPECT_EQ(s.TrustFor("DUNE.example", 4000), "AA:BB");
    EXPECT_EQ(s.TrustFor("dune.example", 4001), "");
    EXPECT_EQ(s.TrustFor("evil.example", 4000), "");

    // Trust written before it was bound holds for the world's address.
    WriteBytes(side, R"({"worlds": [{"name": "Dune", "trustedCertificate": "CC:DD"}]})");
    auto old = load();
    // An entry with a fingerprint but no address is bound to the world's own host and port on
    // load. The next save then writes that address.
    EXPECT_EQ(old->GetWorld(0)->m_settings.TrustFor("Dune.example", 4000), "CC:DD");
    ASSERT_TRUE(old->OnSaveDocument(list));
    EXPECT_EQ(readJson(side)["worlds"][0]["trustedHost"], "Dune.example");

    // The world list dialog moving the world elsewhere forgets it.
    for (const char* field : {"host", "port"}) {
        auto doc2 = load();
        FakeNamePrompts prompts;
        WorldListEditor editor(*doc2, ui, prompts);
        editor.Open(0);
        // Changing either the host or the port through the editor drops the trust, because it held
        // only for the old address.
        const bool host = std::string(field) == "host";
        ASSERT_TRUE(editor.TakeFields(host ? "other.example" : "Dune.example",
                                      host ? "4000" : "4001", "", ""));
        editor.StoreFields();
        EXPECT_TRUE(doc2->GetWorld(0)->m_settings.trustedCertificate.empty()) << field;
    }
}

TEST_F(WorldSettingsFileTest, ASettingsFileThatCannotBeWrittenFailsTheSave) {
    auto doc = docWith({"Dune"});
    doc->m_worlds[0]->m_settings.tls = true;
    // The folder makes the settings write fail. The save reports it and returns false, though the
    // list itself was already written.
    fs::create_directory(side); // the name is taken by a folder
    EXPECT_FALSE(doc->OnSaveDocument(list));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("The world settings were not saved"), std::string::npos);
    // The world list itself was written before.
    EXPECT_TRUE(fs::exists(list));
}

TEST_F(WorldSettingsFileTest, ARefusedNewerListLeavesItsSettingsAlone) {
    WriteBytes(list, std::string("\x0A\x00", 2));
    WriteBytes(side, R"({"worlds": [{"name": "Dune", "tls": true}]})");
    auto doc = newDoc();
    doc->OnOpenDocument(list);
    // The document refuses to save this list, and the save attempt must leave the settings file
    // beside it as it was.
    ASSERT_TRUE(doc->IsSaveRefused());
    doc->OnSaveDocument(list);
    EXPECT_EQ(readJson(side)["worlds"][0]["name"], "Dune");
}

TEST_F(WorldSettingsFileTest, RenameCopyAndDeleteInTheWorldListCarryTheSettings) {
    auto doc = docWith({"Dune", "Zork"});
    doc->m_worlds[0]->m_settings.tls = true;
    // trustedCertificate is set without Trust, yet the file below binds it to the world's address,
    // as happens for old entries.
    doc->m_worlds[0]->m_settings.trustedCertificate = "AA:BB";
    doc->m_worlds[0]->m_settings.otherKeys = R"({"gmcp":false})";
    doc->m_worlds[0]->m_settings.variables.Set("target", "orc");
    doc->m_worlds[1]->m_settings.tls = true;
    ASSERT_TRUE(doc->OnSaveDocument(list));

    auto loaded = load();
    FakeNamePrompts prompts;
    WorldListEditor editor(*loaded, ui, prompts);
    editor.Open(0); // "Dune", the first line of the sorted list
    ASSERT_EQ(editor.m_fields.selected, "Dune");
    // The secure box shows the world's TLS setting.
    EXPECT_TRUE(editor.m_fields.secure);
    prompts.answers = {"Arrakis", "Arrakis Copy"};
    ASSERT_TRUE(editor.Rename());
    ASSERT_TRUE(editor.Copy());
    EXPECT_EQ(prompts.prompts.back(), "Enter a Name for the copy of Arrakis");
    editor.SelectionChanged(2); // Arrakis, Arrakis Copy, Zork
    ASSERT_EQ(editor.m_fields.selected, "Zork");
    ui.answers = {true};
    ASSERT_TRUE(editor.Delete());
    ASSERT_TRUE(loaded->OnSaveDocument(list));

    // Rename and copy keep every setting under the new names, unknown keys included. The trust
    // stays on the old host because it binds an address, not a name. The deleted world leaves no
    // entry.
    EXPECT_EQ(readJson(side), json::parse(R"({"worlds": [
        {"name": "Arrakis", "tls": true, "trustedCertificate": "AA:BB",
         "trustedHost": "Dune.example", "trustedPort": 4000,
         "variables": {"target": "orc"}, "gmcp": false},
        {"name": "Arrakis Copy", "tls": true, "trustedCertificate": "AA:BB",
         "trustedHost": "Dune.example", "trustedPort": 4000,
         "variables": {"target": "orc"}, "gmcp": false}]})"));
}

TEST_F(WorldSettingsFileTest, TheSecureBoxIsStoredWithTheOtherFields) {
    auto doc = docWith({"Dune"});
    FakeNamePrompts prompts;
    WorldListEditor editor(*doc, ui, prompts);
    editor.Open(0);
    EXPECT_FALSE(editor.m_fields.secure);
    // Set directly, as the dialog's box would set it. Finish stores it as settings.tls together
    // with the typed port.
    editor.m_fields.secure = true;
    ASSERT_TRUE(editor.TakeFields("dune.example", "4001", "", ""));
    int stored = 0;
    auto world = editor.Finish(0, stored);
    ASSERT_TRUE(world);
    EXPECT_TRUE(world->m_settings.tls);
    EXPECT_EQ(world->m_port, 4001);
}

TEST_F(WorldSettingsFileTest, CopyRefusesATakenNameAndNeedsASelection) {
    auto doc = docWith({"Dune", "Zork"});
    FakeNamePrompts prompts;
    WorldListEditor editor(*doc, ui, prompts);
    // Before Open nothing is selected, so Copy refuses and says so.
    EXPECT_FALSE(editor.Copy());
    EXPECT_EQ(ui.messages.back(), "Select a world to copy, first.");
    editor.Open(0);
    prompts.answers = {"zork"};
    // Copy also refuses a listed name in another case.
    EXPECT_FALSE(editor.Copy());
    EXPECT_EQ(ui.messages.back(), "That world name already exists, choose another name.");
    prompts.answers = {std::nullopt};
    EXPECT_FALSE(editor.Copy());
    // Neither the clash nor the cancel added a world.
    EXPECT_EQ(doc->GetWorldCount(), 2);
}

namespace {

// The game data switches are written only when turned off, so an entry
// written before they existed reads back the same.
TEST(WorldSettingsKeys, GameDataSwitchesAppearOnlyWhenOff) {
    struct Case {
        bool gameData, serverSounds;
        const char* json;
    };
    // With both switches on, neither key is written. Each switch appears only as false, and each
    // JSON reads back to equal settings.
    const Case cases[] = {
        {true, true, R"({"tls":true,"trustedCertificate":""})"},
        {false, true, R"({"tls":true,"trustedCertificate":"","gameData":false})"},
        {true, false, R"({"tls":true,"trustedCertificate":"","serverSounds":false})"},
    };
    for (const Case& c : cases) {
        WorldSettings s;
        s.tls = true;
        s.gameData = c.gameData;
        s.serverSounds = c.serverSounds;
        EXPECT_EQ(WorldSettingsToJson(s), json::parse(c.json)) << c.json;
        EXPECT_EQ(WorldSettingsFromJson(json::parse(c.json)), s) << c.json;
    }
    std::vector<std::string> problems;
    // A switch that is not a boolean is reported through the problems list and stays at its
    // default, on.
    const WorldSettings bad = WorldSettingsFromJson(json::parse(R"({"gameData":"no"})"), &problems);
    EXPECT_TRUE(bad.gameData);
    EXPECT_EQ(problems, std::vector<std::string>{"\"gameData\" must be true or false"});
}

} // namespace

namespace {

// A set "Fight" of two timers, one of them off.
void AddFightTimers(CMudDoc& doc) {
    auto set = std::make_shared<CTimerArray>("Fight");
    // Intervals are kept in tenths: 6000 is written as 600 and 25 as 2.5 in the file below. The
    // second timer is built with repeat and enabled both off.
    set->Add(std::make_unique<CTimer>("save", 6000, true, "save"));
    set->Add(std::make_unique<CTimer>("buff", 25, false, "cast shield;cast haste", false));
    doc.m_timerSets.Add(std::shared_ptr<CSelectable>(set));
}

} // namespace

TEST_F(WorldSettingsFileTest, VariablesAndTimersGoBesideTheWorldListAndComeBack) {
    auto doc = docWith({"Dune", "Zork"});
    AddFightTimers(*doc);
    doc->m_worlds[0]->m_settings.timerSet = "Fight";
    doc->m_worlds[0]->m_settings.variables.Set("target", "orc");
    doc->m_worlds[0]->m_settings.variables.Set("me", "Z\xc3\xa9");
    ASSERT_TRUE(doc->OnSaveDocument(list));

    // The Default timer set is written too, with no timers. Variables come out in name order, and
    // the second world has no entry.
    EXPECT_EQ(readJson(side), json::parse(R"({"worlds": [
        {"name": "Dune", "tls": false, "trustedCertificate": "", "timerSet": "Fight",
         "variables": {"me": "Zé", "target": "orc"}}],
      "timerSets": [
        {"name": "Default", "timers": []},
        {"name": "Fight", "timers": [
          {"name": "save", "interval": 600, "repeat": true, "commands": "save", "enabled": true},
          {"name": "buff", "interval": 2.5, "repeat": false,
           "commands": "cast shield;cast haste", "enabled": false}]}]})"));

    auto again = load();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(again->GetWorld(0)->m_settings, doc->m_worlds[0]->m_settings);
    EXPECT_TRUE(again->GetWorld(1)->m_settings.IsDefault());
    const CTimerArray* fight = again->FindTimerSet("Fight");
    ASSERT_NE(fight, nullptr);
    ASSERT_EQ(fight->GetCount(), 2);
    const CTimer* buff = fight->GetTimer(1);
    // The 2.5 read back from the file becomes 25 tenths again.
    EXPECT_EQ(buff->m_tenths, 25);
    EXPECT_FALSE(buff->m_repeat);
    EXPECT_FALSE(buff->m_enabled);
    EXPECT_EQ(buff->m_commands, "cast shield;cast haste");

    const std::string before = ReadBytes(side);
    ASSERT_TRUE(again->OnSaveDocument(list));
    EXPECT_EQ(ReadBytes(side), before);

    // Save As takes them to the new place too.
    ASSERT_TRUE(again->OnSaveDocument(Path("Other.mud")));
    // Save As writes the same settings file beside the new path.
    EXPECT_EQ(ReadBytes(Path("Other.mud.json")), before);
}

// Each value that cannot be read is named, costs only itself, and is written
// back as it came.
TEST_F(WorldSettingsFileTest, DamagedVariablesAndTimersCostOnlyThemselves) {
    // From the table: a value that is not text, or a name with a space, costs only that variable.
    // Variables that are not an object cost them all. An interval below 0.1 or a non-boolean
    // repeat costs only that timer. A set without a name is skipped while the named one is read. A
    // timerSets value that is not a list leaves no set but "Default".
    const struct {
        const char* what;
        std::string file;
        const char* problem;
        std::vector<std::string> variables; // Dune's, by name
        std::vector<std::string> fightTimers;
    } cases[] = {
        {"a variable that is not a text",
         R"({"worlds": [{"name": "Dune", "variables": {"hp": 7, "target": "orc"}}]})",
         "variable \"hp\" must be a text", {"target"}, {}},
        {"a variable name that cannot be read back",
         R"({"worlds": [{"name": "Dune", "variables": {"my target": "x", "a": "b"}}]})",
         "variable \"my target\" is not a name", {"a"}, {}},
        {"variables that are not an object",
         R"({"worlds": [{"name": "Dune", "variables": ["orc"]}]})",
         "\"variables\" must be an object of texts", {}, {}},
        {"an interval below a tenth",
         R"({"worlds": [], "timerSets": [{"name": "Fight", "timers": [
             {"name": "fast", "interval": 0.05, "commands": "x"},
             {"name": "ok", "interval": 1, "commands": "y"}]}]})",
         "timer set \"Fight\", timer \"fast\": \"interval\" must be from 0.1", {}, {"ok"}},
        {"a timer with a bad switch",
         R"({"worlds": [], "timerSets": [{"name": "Fight", "timers": [
             {"name": "t", "interval": 1, "repeat": "yes"}, {"name": "u", "interval": 3}]}]})",
         "timer \"t\": \"repeat\" must be true or false", {}, {"u"}},
        {"a set without a name",
         R"({"worlds": [], "timerSets": [{"timers": []}, {"name": "Fight", "timers": []}]})",
         "a timer set without a \"name\" text", {}, {}},
        {"timer sets that are not a list", R"({"worlds": [], "timerSets": {"a": 1}})",
         "\"timerSets\" must be a list", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        auto doc = docWith({"Dune"});
        ASSERT_TRUE(doc->OnSaveDocument(list));
        WriteBytes(side, c.file);

        auto loaded = load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.problem), std::string::npos) << ui.messages[0];
        std::vector<std::string> names;
        for (const auto& [name, value] : loaded->GetWorld(0)->m_settings.variables.All())
            names.push_back(name);
        EXPECT_EQ(names, c.variables);
        std::vector<std::string> timers;
        if (const CTimerArray* fight = loaded->FindTimerSet("Fight"))
            for (int i = 0; i < fight->GetCount(); ++i)
                timers.push_back(fight->GetTimer(i)->GetName());
        EXPECT_EQ(timers, c.fightTimers);
        // "Default" exists in every case, even when timerSets could not be read.
        EXPECT_NE(loaded->FindTimerSet("Default"), nullptr);

        // Saved and read again: the damaged value was written back, so the
        // same problem is named again, and nothing readable was lost.
        loaded->SetModifiedFlag();
        // The damaged values are written back, so the reload names the same problem and the
        // readable settings compare equal.
        ASSERT_TRUE(loaded->OnSaveDocument(list));
        EXPECT_FALSE(fs::exists(side + ".damaged"));
        ui.messages.clear();
        auto again = load();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].find(c.problem), std::string::npos) << ui.messages[0];
        EXPECT_EQ(again->GetWorld(0)->m_settings, loaded->GetWorld(0)->m_settings);
    }

    // A variable given a value of its own replaces the damaged one.
    WriteBytes(side, R"({"worlds": [{"name": "Dune", "variables": {"hp": 7}}]})");
    auto loaded = load();
    // Setting the variable replaces the kept bad value, and the file then holds only the new text.
    loaded->GetWorld(0)->m_settings.variables.Set("hp", "8");
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    EXPECT_EQ(readJson(side)["worlds"][0]["variables"], json::parse(R"({"hp": "8"})"));
}

// Timer sets are managed like the other four kinds, and the worlds that use
// one follow it through a rename and fall back on "Default" when it goes.
TEST_F(WorldSettingsFileTest, TimerSetsRenamedAndDeletedKeepTheWorldsInStep) {
    auto doc = docWith({"Dune", "Zork"});
    AddFightTimers(*doc);
    doc->m_worlds[0]->m_settings.timerSet = "Fight";
    doc->m_worlds[1]->m_settings.timerSet = "Fight";
    FakeNamePrompts prompts;
    // The manager is given the document's timer sets and its worlds, so renaming or deleting a set
    // can update each world's timerSet.
    SetManager manager(DocSets(*doc, SetKind::Timer), SetKind::Timer, &doc->m_worlds, ui, prompts);

    // "Default" cannot be renamed, and "default" clashes with it despite the different case.
    manager.m_selected = "Default";
    EXPECT_FALSE(manager.Rename());
    EXPECT_EQ(ui.messages.back(), "You cannot rename the default set.");
    manager.m_selected = "Fight";
    prompts.answers = {"default"};
    EXPECT_FALSE(manager.Rename());
    EXPECT_EQ(ui.messages.back(), "A set with that name already exists, please choose another name.");
    prompts.answers = {"Battle"};
    // The rename moves both worlds onto the new name and offers the old one to the prompt.
    ASSERT_TRUE(manager.Rename());
    EXPECT_EQ(prompts.renamed.back(), "Fight");
    EXPECT_EQ(doc->m_worlds[0]->m_settings.timerSet, "Battle");
    EXPECT_EQ(doc->m_worlds[1]->m_settings.timerSet, "Battle");
    prompts.answers = {"Battle Copy"};
    ASSERT_TRUE(manager.Copy());
    // The copy duplicates both timers.
    EXPECT_EQ(doc->FindTimerSet("Battle Copy")->GetCount(), 2);
    ASSERT_TRUE(doc->OnSaveDocument(list));
    EXPECT_EQ(readJson(side)["worlds"][1]["timerSet"], "Battle");
    // Three sets are saved: Default, the renamed set and its copy.
    EXPECT_EQ(readJson(side)["timerSets"].size(), 3u);

    doc->m_worlds[1]->m_settings.timerSet = "Battle Copy";
    manager.m_selected = "Battle";
    ui.answers = {true};
    // Deleting a set moves only its own users to "Default". The world on the copy keeps it, and
    // the deleted set does not come back on load.
    ASSERT_TRUE(manager.Delete());
    EXPECT_EQ(doc->m_worlds[0]->m_settings.timerSet, "Default");
    EXPECT_EQ(doc->m_worlds[1]->m_settings.timerSet, "Battle Copy");
    ASSERT_TRUE(doc->OnSaveDocument(list));
    auto again = load();
    EXPECT_EQ(again->GetWorld(0)->m_settings.timerSet, "Default");
    EXPECT_EQ(again->FindTimerSet("Battle"), nullptr);
    EXPECT_NE(again->FindTimerSet("Battle Copy"), nullptr);
}
