// A pack carries pattern, response and sound; the rest of what a trigger
// does travels in a file beside it when the user wants it to.
#include "PackTestSupport.h"

#include "persistence/TriggerPack.h"
#include "persistence/TriggerPackExtras.h"

namespace {

// Each test gets root, sounds and ui from PackFolders; Sets adds Combat beside the sets
// TriggerSets makes, with one plain trigger and one carrying extras.
class TriggerPackExtrasTest : public PackFolders {
protected:
    // A set "Combat": a plain word trigger, then a regular expression that
    // gags and stops.
    CSetList Sets() {
        CSetList sets = TriggerSets();
        sets.Add(sets.MakeSet("Combat"));
        auto& combat = static_cast<CTriggerArray&>(*sets.FindSet("Combat"));
        combat.Add(std::make_unique<CTrigger>("orc", "kill orc"));
        CTrigger* regex = combat.Add(std::make_unique<CTrigger>("^(\\w+) attacks", "flee"));
        regex->SetExtras(Special());
        return sets;
    }
    static TriggerExtras Special() {
        TriggerExtras e;
        e.kind = TriggerMatchKind::RegularExpression;
        e.gag = true;
        e.stop = true;
        e.highlightForeground = {RuleColour::Kind::Rgb, 0x123456};
        return e;
    }
    std::vector<TriggerExtras> Imported(const CSetList& sets) {
        // Importing into sets that already hold Combat names the new set Combat(#1 imported); a
        // missing set gives an empty list.
        auto* set = static_cast<CTriggerArray*>(sets.FindSet("Combat(#1 imported)"));
        std::vector<TriggerExtras> out;
        for (int i = 0; set && i < set->GetCount(); ++i)
            out.push_back(set->GetTrigger(i)->m_extras);
        return out;
    }
};

TEST_F(TriggerPackExtrasTest, TheExportNamesWhatThePackCannotCarryAndTheImportReadsItBack) {
    CSetList sets = Sets();
    const std::string pack = root + "/combat.tpk";
    // The single queued answer says yes to the one question the export asks, whether to write the
    // extras file.
    ui.answers = {true};
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));
    ASSERT_EQ(ui.questions.size(), 1u);
    // The question names only triggers with extras, each followed by what the pack cannot carry;
    // the plain orc trigger is not named.
    EXPECT_NE(ui.questions[0].find("^(\\w+) attacks: regular expression, gag, highlight, stop"),
              std::string::npos);
    EXPECT_EQ(ui.questions[0].find("orc:"), std::string::npos);
    ASSERT_TRUE(fs::exists(TriggerPackExtrasPath(pack)));

    ASSERT_TRUE(ImportTriggerPackFile(sets, pack, sounds, ui));
    // Read back, the plain trigger keeps its defaults and the other gets every extra.
    EXPECT_EQ(Imported(sets), (std::vector<TriggerExtras>{{}, Special()}));
}

TEST_F(TriggerPackExtrasTest, DecliningWritesNothingBesideAndRemovesAStaleFile) {
    CSetList sets = Sets();
    const std::string pack = root + "/combat.tpk";
    // An earlier export of another set left its file here.
    WriteTextFile(TriggerPackExtrasPath(pack),
                  R"({"triggers": [{"index": 0, "pattern": "orc", "gag": true}]})");
    // No is answered, so the export removes the old file; left in place, its entry would gag the
    // imported orc trigger.
    ui.answers = {false};
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));
    EXPECT_FALSE(fs::exists(TriggerPackExtrasPath(pack)));
    ASSERT_TRUE(ImportTriggerPackFile(sets, pack, sounds, ui));
    EXPECT_EQ(Imported(sets), (std::vector<TriggerExtras>{{}, {}}));
}

TEST_F(TriggerPackExtrasTest, ASetWithNothingBeyondThePackAsksNothing) {
    CSetList sets = TriggerSets();
    sets.Add(sets.MakeSet("Combat"));
    static_cast<CTriggerArray&>(*sets.FindSet("Combat"))
        .Add(std::make_unique<CTrigger>("orc", "kill orc"));
    ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", root + "/c.tpk", ui));
    // Nothing beyond pattern, response and sound means no question asked and no file beside the
    // pack.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_FALSE(fs::exists(root + "/c.tpk.json"));
}

TEST_F(TriggerPackExtrasTest, ADamagedFileBesideThePackCostsOnlyWhatItHeld) {
    const struct {
        const char* what;
        const char* text;
        const char* told;
    } cases[] = {
        {"not JSON", "{oops", "is not what an export writes"},
        {"a wrong value", R"({"triggers": [{"index": 1, "pattern": "^(\\w+) attacks", "gag": 3}]})",
         "\"gag\" must be true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSetList sets = Sets();
        const std::string pack = root + "/combat.tpk";
        // Declining leaves no file of its own, so the damaged text written next is all the import
        // finds.
        ui.answers = {false};
        ASSERT_TRUE(ExportTriggerPackFile(sets, "Combat", pack, ui));
        WriteTextFile(TriggerPackExtrasPath(pack), c.text);
        ui.messages.clear();
        // The import still succeeds, names the problem in its first message and brings both
        // triggers, the second without gag.
        ASSERT_TRUE(ImportTriggerPackFile(sets, pack, sounds, ui));
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages[0].find(c.told), std::string::npos) << ui.messages[0];
        EXPECT_EQ(Imported(sets).size(), 2u);
        EXPECT_FALSE(Imported(sets)[1].gag);
    }
}

} // namespace
