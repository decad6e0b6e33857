/*
 * Writes a version-9 world list with Windows-1252 texts byte by byte, opens it, and runs every
 * editor over it the way the dialogs would. It then saves and compares the file's bytes with the
 * expected layout. Each case changes one field in Edits and the matching field in an
 * EightBitWorldList, so every other byte must come back identical. typed stands for a text box:
 * ShownBoxText gives what the user sees, and StoredBoxText turns the box content back into bytes,
 * returning the original bytes when nothing was appended.
 */
#include "EightBitWorldList.h"
#include "FakeNamePrompts.h"
#include "FakeUserInterface.h"
#include "ScratchDir.h"

#include "editors/AliasEditor.h"
#include "editors/FieldText.h"
#include "editors/MacroTexts.h"
#include "editors/SpeedWalkListEditor.h"
#include "editors/TriggerEditor.h"
#include "editors/WorldListEditor.h"
#include "model/Rules.h"
#include "model/Trigger.h"
#include "persistence/MudDoc.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What an editor hands back for a box that showed `stored`: the bytes
// themselves when the user left it alone, else the typed text as stored.
std::string typed(const std::string& stored, const std::string& appended = "") {
    // With nothing appended, the box text equals before, so StoredBoxText returns stored itself.
    const std::string before = ShownBoxText(stored);
    return StoredBoxText(stored, before, before + appended);
}

// The defaults match the file: port 4000 and empty tails, which leave those fields untouched.
struct Edits {
    std::string port = "4000";
    std::string descriptionTail;
    std::string responseTail;
    std::string macroF2;
};

// Runs every editor over the document as the dialogs do: show each field,
// take it back, with only the fields named in `edits` changed by the user.
void runEditors(CMudDoc& doc, const Edits& edits) {
    FakeUserInterface ui;
    FakeNamePrompts prompts;

    WorldListEditor worlds(doc, ui, prompts);
    // Open(0) fills m_fields from world 0; TakeFields then takes the box contents back and Finish
    // applies them.
    worlds.Open(0);
    const auto& f = worlds.m_fields;
    // The port goes back as the typed digits, not through typed, since it is parsed as a number.
    ASSERT_TRUE(worlds.TakeFields(typed(f.host), edits.port,
                                  typed(f.description, edits.descriptionTail),
                                  typed(f.connectText)));
    // Finish fills stored as an out value; only a non-null result is checked here.
    int stored = 0;
    ASSERT_NE(worlds.Finish(0, stored), nullptr);

    // The trigger set is found through the world's m_triggerSet, the 8-bit name read from the
    // file.
    auto* triggers = static_cast<CTriggerArray*>(
        doc.m_triggerSets.FindByName(doc.GetWorld(0)->m_triggerSet));
    ASSERT_NE(triggers, nullptr);
    TriggerEditor trigger(*triggers, ui, prompts);
    trigger.Open();
    trigger.m_output = typed(trigger.m_output, edits.responseTail);
    trigger.m_sound = typed(trigger.m_sound);
    trigger.Ok();

    auto* macros = static_cast<CMacroArray*>(doc.m_macroSets.FindByName("Default"));
    MacroTexts texts = LoadMacroTexts(*macros);
    // Every macro passes through a box, so untouched ones must keep their bytes.
    for (auto& t : texts)
        t = typed(t);
    // texts[1] is F2, empty in the file, so the edit types into an empty field.
    if (!edits.macroF2.empty())
        texts[1] = typed(texts[1], edits.macroF2);
    StoreMacroTexts(*macros, texts);

    auto* aliases = static_cast<CAliasArray*>(doc.m_aliasSets.FindByName("Default"));
    AliasEditor alias(*aliases, ui, prompts);
    alias.Refill();
    alias.m_translation = typed(alias.m_translation);
    alias.Ok();

    auto* walks = static_cast<CSpeedWalkArray*>(doc.m_speedWalkSets.FindByName("Default"));
    SpeedWalkListEditor walkList(*walks, ui);
    CSpeedWalk* walk = walkList.WalkOfEntry(walkList.Entries().at(0));
    ASSERT_NE(walk, nullptr);
    // The walk keeps its own key, which EditEntry accepts, and its text goes through a box.
    EXPECT_TRUE(walkList.EditEntry(*walk, walk->GetName(), typed(walk->m_text)));

    // No editor may have refused anything or shown a notice.
    EXPECT_TRUE(ui.messages.empty());
}

class EightBitWorldListFile : public ScratchDirTest {};

} // namespace

// Only the field the user edited changes in the file; every other 8-bit
// text keeps its Windows-1252 bytes, and the edited one is stored as UTF-8.
TEST_F(EightBitWorldListFile, RoundTripsThroughTheEditors) {
    struct Case {
        const char* name;
        std::function<void(Edits&)> edit;
        std::function<void(EightBitWorldList&)> expect;
    };
    // In each case edit and expect touch the same field. In the response case the typed line feed
    // is expected back as a CR LF pair, since edited box text is stored with pairs.
    const Case cases[] = {
        {"nothing edited", [](Edits&) {}, [](EightBitWorldList&) {}},
        {"port", [](Edits& e) { e.port = "4001"; }, [](EightBitWorldList& e) { e.port = 4001; }},
        {"description", [](Edits& e) { e.descriptionTail = "!"; },
         [](EightBitWorldList& e) {
             // Once edited, the whole description is stored as UTF-8, every original byte
             // converted rather than only the typed one. The undefined bytes become two-byte
             // sequences and the existing CR LF stays.
             e.description = "\xE2\x80\x9COld\xE2\x80\x9D \xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"
                             "\r\n\xC2\xA9 1996!";
         }},
        {"trigger response", [](Edits& e) { e.responseTail = "\n\xE2\x9C\x93"; },
         [](EightBitWorldList& e) { e.response = "say \xC2\xABok\xC2\xBB\r\n\xE2\x9C\x93"; }},
        {"an empty macro", [](Edits& e) { e.macroF2 = "flee"; },
         [](EightBitWorldList& e) { e.macros[1] = "flee"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("WorldLis.mud");
        // The file is rewritten from a fresh original each case, so one case's save never feeds
        // the next.
        const EightBitWorldList original;
        WriteBytes(path, original.bytes());

        FakeUserInterface ui;
        CMudDoc doc(CMudDoc::Environment{&ui, {}, {}});
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(doc.GetWorldCount(), 1);
        EXPECT_EQ(doc.GetWorld(0)->m_name, original.name);
        EXPECT_TRUE(ui.messages.empty()); // no repair needed

        Edits edits;
        c.edit(edits);
        runEditors(doc, edits);
        ASSERT_TRUE(doc.OnSaveDocument(path));

        // The expected list starts from the same defaults and receives only the case's one change.
        EightBitWorldList expected;
        c.expect(expected);
        EXPECT_EQ(Hex(ReadBytes(path)), Hex(expected.bytes()));
    }
}
