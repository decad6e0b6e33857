// What triggers do beyond the world list file is kept in the settings file
// beside it, matched back to its sets and triggers even after the list was
// edited by a copy of the program that knows nothing of it.
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"
#include "ScratchDir.h"

#include "editors/SetManager.h"
#include "persistence/MudDoc.h"
#include "persistence/TriggerExtrasFile.h"
#include "persistence/WorldSettingsFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Every field away from its default.
TriggerExtras Full() {
    TriggerExtras e;
    e.kind = TriggerMatchKind::RegularExpression;
    e.caseSensitive = true;
    e.gag = true;
    // An RGB colour is written as a "#" hex string and a palette colour as its bare number, as the
    // expected file below shows.
    e.highlightForeground = {RuleColour::Kind::Rgb, 0xFFD700};
    e.highlightBackground = {RuleColour::Kind::Palette, 4};
    e.highlightWholeLine = true;
    e.substitute = true;
    e.substitution = "%1 whispers";
    e.stop = true;
    e.setVariable = "target";
    e.variableValue = "%{who}";
    return e;
}

// Only gag differs from the default, so its entry carries just index, pattern and gag: keys at
// their default are not written.
TriggerExtras GagOnly() {
    TriggerExtras e;
    e.gag = true;
    return e;
}

// Each test works in its own scratch folder; the list is WorldLis.mud there and its settings file
// is that path with ".json" appended.
class TriggerExtrasFileTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        list = Path("WorldLis.mud");
        side = list + ".json";
    }
    std::unique_ptr<CMudDoc> newDoc() {
        return std::make_unique<CMudDoc>(CMudDoc::Environment{&ui, {}, {}});
    }
    // A document whose "Default" set holds these triggers, with a second
    // set "Combat" holding one more.
    std::unique_ptr<CMudDoc> docWith(const std::vector<std::pair<std::string, TriggerExtras>>& t) {
        auto doc = newDoc();
        // OnNewDocument creates the Default set found below; emptying it leaves exactly the given
        // triggers, at indices 0, 1, 2 in the order passed.
        doc->OnNewDocument();
        CTriggerArray* set = doc->FindTriggerSet("Default");
        while (set->GetCount() > 0)
            set->RemoveAt(0);
        for (const auto& [pattern, extras] : t) {
            CTrigger* trigger = set->Add(std::make_unique<CTrigger>(pattern, "x"));
            trigger->SetExtras(extras);
        }
        // Combat's one trigger has no extras, so Combat never gets an entry in the settings file,
        // yet loads back as one plain trigger.
        auto combat = doc->m_triggerSets.MakeSet("Combat");
        doc->m_triggerSets.Add(combat);
        static_cast<CTriggerArray&>(*combat).Add(std::make_unique<CTrigger>("flee", "y"));
        return doc;
    }
    std::unique_ptr<CMudDoc> load() {
        auto doc = newDoc();
        // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function;
        // a failed open is still recorded.
        EXPECT_TRUE(doc->OnOpenDocument(list));
        return doc;
    }
    static std::vector<TriggerExtras> extrasOf(const CMudDoc& doc, const char* setName) {
        std::vector<TriggerExtras> out;
        const CTriggerArray* set = doc.FindTriggerSet(setName);
        // A set that is not found gives an empty list, so the comparisons fail instead of
        // dereferencing null.
        for (int i = 0; set && i < set->GetCount(); ++i)
            out.push_back(set->GetTrigger(i)->m_extras);
        return out;
    }

    FakeUserInterface ui;
    std::string list, side;
};

TEST_F(TriggerExtrasFileTest, EveryFieldGoesBesideTheListAndComesBack) {
    // The plain trigger at index 0 writes no entry, so the file holds entries indexed 1 and 2,
    // each naming its pattern to be matched back by.
    auto doc = docWith({{"plain", {}}, {"^(?<who>\\w+) tells you", Full()}, {"spam", GagOnly()}});
    ASSERT_TRUE(doc->OnSaveDocument(list));

    // No worlds were made, so "worlds" is an empty list beside the trigger sets.
    EXPECT_EQ(json::parse(ReadBytes(side)), json::parse(R"({"worlds": [], "triggerSets": [
        {"name": "Default", "triggers": [
          {"index": 1, "pattern": "^(?<who>\\w+) tells you", "match": "regex",
           "caseSensitive": true, "gag": true, "highlightForeground": "#FFD700",
           "highlightBackground": 4, "highlightWholeLine": true, "substitute": true,
           "substitution": "%1 whispers", "stop": true, "setVariable": "target",
           "variableValue": "%{who}"},
          {"index": 2, "pattern": "spam", "gag": true}]}]})"));

    // Reading back restores every field, leaves Combat's trigger plain and raises no message.
    auto again = load();
    EXPECT_EQ(extrasOf(*again, "Default"),
              (std::vector<TriggerExtras>{{}, Full(), GagOnly()}));
    EXPECT_EQ(extrasOf(*again, "Combat"), std::vector<TriggerExtras>{{}});
    EXPECT_TRUE(ui.messages.empty());

    // A second save of the loaded document gives the same bytes, so opening and saving alone never
    // changes the file.
    const std::string before = ReadBytes(side);
    ASSERT_TRUE(again->OnSaveDocument(list));
    EXPECT_EQ(ReadBytes(side), before);
}

TEST_F(TriggerExtrasFileTest, AListWithoutExtrasWritesNoSideFile) {
    // With only plain triggers no settings file appears, and a later load and save leaves the
    // list's bytes as they were and still writes none.
    auto doc = docWith({{"plain", {}}});
    ASSERT_TRUE(doc->OnSaveDocument(list));
    EXPECT_FALSE(fs::exists(side));
    const std::string original = ReadBytes(list);
    auto loaded = load();
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    EXPECT_EQ(ReadBytes(list), original);
    EXPECT_FALSE(fs::exists(side));
}

// The side file as another copy of the program may leave it against the
// list {"a", "b", "a"} in "Default".
TEST_F(TriggerExtrasFileTest, EntriesFindTheirTriggers) {
    struct Case {
        const char* what;
        const char* triggers; // the "triggers" value of "Default"
        std::vector<bool> gagged;
    };
    // The cases show the matching: an entry whose index holds its pattern takes that trigger;
    // otherwise it takes the next trigger of that pattern not yet taken, so indices 7 and 9, past
    // the end, land on triggers 0 and 2; an entry whose pattern no trigger has is dropped.
    const Case cases[] = {
        {"by place and pattern", R"([{"index": 1, "pattern": "b", "gag": true}])",
         {false, true, false}},
        {"moved: by pattern", R"([{"index": 0, "pattern": "b", "gag": true}])",
         {false, true, false}},
        {"two of one pattern take their own places",
         R"([{"index": 2, "pattern": "a", "gag": true}])", {false, false, true}},
        {"two of one pattern, moved: in order",
         R"([{"index": 7, "pattern": "a", "gag": true}, {"index": 9, "pattern": "a", "gag": true}])",
         {true, false, true}},
        {"a pattern edited elsewhere: the trigger is a plain word trigger again",
         R"([{"index": 1, "pattern": "old b", "gag": true}])", {false, false, false}},
        {"an entry without a pattern costs only itself",
         R"([{"index": 0, "gag": true}, {"index": 1, "pattern": "b", "gag": true}])",
         {false, true, false}},
        {"a wrong value costs only its key",
         R"([{"index": 1, "pattern": "b", "gag": "yes", "stop": true}])", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = docWith({{"a", {}}, {"b", {}}, {"a", {}}});
        ASSERT_TRUE(doc->OnSaveDocument(list));
        // The save writes the list; the settings file is then replaced with the case's text, as if
        // another copy of the program had left it.
        WriteBytes(side, std::string(R"({"worlds": [], "triggerSets": [{"name": "Default", "triggers": )") +
                             c.triggers + "}]}");
        auto loaded = load();
        const auto extras = extrasOf(*loaded, "Default");
        ASSERT_EQ(extras.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(extras[i].gag, c.gagged[i]) << "trigger " << i;
    }
    // The wrong value is named and the rest of its entry is read.
    auto doc = load();
    EXPECT_TRUE(extrasOf(*doc, "Default")[1].stop);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("\"gag\" must be true or false"), std::string::npos);
}

TEST_F(TriggerExtrasFileTest, AnUnreadableListIsKeptAsItCame) {
    auto doc = docWith({{"a", {}}});
    ASSERT_TRUE(doc->OnSaveDocument(list));
    // "triggerSets" is an object here, not a list: the load reports it once, and the next save
    // writes the value back as it came instead of the document's own sets.
    WriteBytes(side, R"({"worlds": [], "triggerSets": {"oops": 1}})");
    auto loaded = load();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("\"triggerSets\" must be a list"), std::string::npos);
    ASSERT_TRUE(loaded->OnSaveDocument(list));
    EXPECT_EQ(json::parse(ReadBytes(side))["triggerSets"], json::parse(R"({"oops": 1})"));
}

TEST_F(TriggerExtrasFileTest, CopiesDeletesAndSaveAsKeepTheFileInStep) {
    auto doc = docWith({{"a", GagOnly()}});
    FakeNamePrompts prompts;
    SetManager sets(doc->m_triggerSets, SetKind::Trigger, &doc->m_worlds, ui, prompts);
    // The name prompt answers "Copy" for the copied set; Combat is then deleted before the save.
    prompts.answers = {"Copy"};
    sets.m_selected = "Default";
    ASSERT_TRUE(sets.Copy());
    sets.m_selected = "Combat";
    ASSERT_TRUE(sets.Delete());
    const std::string other = Path("Other.mud");
    // Saving under a new name writes the settings file beside the new list only; nothing appears
    // beside WorldLis.mud.
    ASSERT_TRUE(doc->OnSaveDocument(other));
    EXPECT_FALSE(fs::exists(side));

    const json file = json::parse(ReadBytes(other + ".json"));
    // The copy gets its own entry under its new name with the same index, and the deleted Combat
    // has none.
    EXPECT_EQ(file["triggerSets"], json::parse(R"([
        {"name": "Default", "triggers": [{"index": 0, "pattern": "a", "gag": true}]},
        {"name": "Copy", "triggers": [{"index": 0, "pattern": "a", "gag": true}]}])"));
}

TEST_F(TriggerExtrasFileTest, AWorldListReadWithoutTheSetsKeepsTheirKey) {
    // A reader that is not given the sets (as a copy of the program that
    // does not know them) writes the key back as it found it.
    const std::string text =
        R"({"worlds": [], "triggerSets": [{"name": "Default", "triggers": []}]})";
    WorldRecords worlds;
    // Read without sets, keys the reader does not handle, here "triggerSets", are kept in
    // otherKeys and written back beside the worlds.
    const WorldSettingsRead read = ReadWorldSettingsText(text, worlds);
    EXPECT_EQ(json::parse(WorldSettingsText(worlds, read.otherKeys)), json::parse(text));
}

} // namespace
