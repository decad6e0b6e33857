/*
 * Lists, adds, edits and deletes the speedwalks of one set for its dialog, changing the set in
 * place and reporting refusals and questions through the UserInterface. Each speedwalk is keyed by
 * a single character: AddEntry and EditEntry keep only the key's first character, Entries shows
 * that character before a tab, and WalkOfEntry reads it back from a chosen line. Adding and
 * editing both check the key through keyTaken, which skips the speedwalk being edited.
 */
#include "editors/SpeedWalkListEditor.h"

#include "editors/EditorText.h"
#include "model/Rules.h"
#include "base/UserInterface.h"

#include <memory>

namespace {
const char* const kKeyTaken = "Error: That key is already defined";
const char* const kNoKey = "Error: A speedwalk needs a key";
} // namespace

SpeedWalkListEditor::SpeedWalkListEditor(CSpeedWalkArray& set, UserInterface& ui)
    : m_set(set), m_ui(ui) {}

std::vector<std::string> SpeedWalkListEditor::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < m_set.GetCount(); ++i) {
        const CSpeedWalk* walk = m_set.GetSpeedWalk(i);
        if (!walk)
            continue;
        // Only the key's first character is shown, as the pipeline uses only
        // that one.
        std::string key = walk->GetName().substr(0, 1);
        // A walk whose name is empty, or starts with a NUL, gives an empty line, which WalkOfEntry
        // maps back to null.
        entries.push_back(key.empty() || key[0] == '\0' ? std::string()
                                                        : key + "\t" + walk->m_text);
    }
    return SortedForList(std::move(entries));
}

CSpeedWalk* SpeedWalkListEditor::WalkOfEntry(const std::string& entry) const {
    if (entry.empty())
        return nullptr;
    const std::string key = entry.substr(0, 1);
    // The exact key first, so that a set holding both "n" and "N" edits the
    // line the user picked.
    for (int i = 0; i < m_set.GetCount(); ++i) {
        CSpeedWalk* walk = m_set.GetSpeedWalk(i);
        if (walk && walk->GetName().substr(0, 1) == key)
            return walk;
    }
    // With no exact match, the set's own lookup by that one-character name is tried.
    return static_cast<CSpeedWalk*>(m_set.FindByName(key));
}

bool SpeedWalkListEditor::keyTaken(const std::string& key, const CSpeedWalk* self) const {
    for (int i = 0; i < m_set.GetCount(); ++i) {
        const CSpeedWalk* walk = m_set.GetSpeedWalk(i);
        // Skipping self lets an edit keep its own key, so saving "n" again unchanged is not
        // refused.
        if (walk && walk != self && NamesEqual(walk->GetName(), key))
            return true;
    }
    return false;
}

bool SpeedWalkListEditor::AddEntry(const std::string& key, const std::string& text) {
    if (key.empty()) {
        m_ui.message(kNoKey);
        return false;
    }
    if (keyTaken(key, nullptr)) {
        m_ui.message(kKeyTaken);
        return false;
    }
    // Only the first character is stored, so the key "nw" becomes "n".
    m_set.Add(std::make_unique<CSpeedWalk>(key[0], text));
    return true;
}

bool SpeedWalkListEditor::EditEntry(CSpeedWalk& walk, const std::string& key,
                                    const std::string& text) {
    if (key.empty()) {
        m_ui.message(kNoKey);
        return false;
    }
    if (keyTaken(key, &walk)) {
        m_ui.message(kKeyTaken);
        return false;
    }
    // As in AddEntry, only the key's first character becomes the name.
    walk.SetName(key.substr(0, 1));
    walk.m_text = text;
    return true;
}

bool SpeedWalkListEditor::DeleteEntry(const std::string& entry) {
    // An empty line gives no walk, so nothing is asked and false comes back.
    CSpeedWalk* walk = WalkOfEntry(entry);
    if (!walk)
        return false;
    if (!m_ui.askOkCancel("Delete SpeedWalk " + walk->GetName() + "=" + walk->m_text + " ?"))
        return false;
    return RemoveItem(m_set, walk);
}

std::string SpeedWalkSettingsRefusal(bool enabled, const std::string& prefix) {
    // A prefix is needed only while speedwalking is enabled; disabled settings with an empty
    // prefix are kept.
    if (enabled && prefix.empty())
        return "To enable speedwalking, you must select a speed walking prefix.\nIt is NOT "
               "reccomended to use alpha-only prefixes. (e.g. '/W' is OK, 'W' is not";
    return {};
}
