/*
 * Runs the set manager over one CSetList of one SetKind: copying, creating, deleting and renaming
 * sets, with m_selected naming the chosen list line. Deleting and renaming also change every world
 * in m_worlds that names the set, through WorldSetName, so no world is left naming a set that is
 * gone. With m_worlds null only the sets change. The set named "Default" is never deleted or
 * renamed, and a delete points its worlds at "Default". Each action returns true when the sets
 * changed.
 */
#include "editors/SetManager.h"

#include "editors/EditorText.h"
#include "editors/NamePrompts.h"
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/World.h"
#include "base/UserInterface.h"

SetManager::SetManager(CSetList& sets, SetKind kind, std::vector<std::shared_ptr<CWorld>>* worlds,
                       UserInterface& ui, NamePrompts& prompts)
    : m_sets(sets), m_kind(kind), m_worlds(worlds), m_ui(ui), m_prompts(prompts) {}

std::vector<std::string> SetManager::ListNames() const {
    return SortedNames(m_sets);
}

CSelArray* SetManager::selectedSet() const {
    return static_cast<CSelArray*>(FindForSelection(m_sets, m_selected));
}

// Shows the kind's message when no set is selected; the caller gets null and has nothing to edit.
CSelArray* SetManager::EditTarget() {
    CSelArray* set = selectedSet();
    if (!set)
        m_ui.message(EditWithoutSetMessage(m_kind));
    return set;
}

const char* SetManager::newNameRefusal(const std::string& name) const {
    // The duplicate check runs before the empty check, so a name that FindByName finds gets the
    // duplicate message.
    if (m_sets.FindByName(name))
        return "A set with that name already exists, please choose another name.";
    if (name.empty())
        return "You must give a name to a set. Operation aborted.";
    return nullptr;
}

bool SetManager::Copy() {
    CSelArray* source = selectedSet();
    if (!source) {
        m_ui.message("Please select a set to copy first.");
        return false;
    }
    auto name = m_prompts.askName("Enter a name for the set you are copying to.");
    if (!name)
        return false;
    if (const char* refusal = newNameRefusal(*name)) {
        m_ui.message(refusal);
        return false;
    }
    // A null clone ends the copy with no message.
    std::unique_ptr<CSelectable> copy = source->Clone();
    if (!copy)
        return false;
    copy->SetName(*name);
    // The clone's unique ownership moves into the shared_ptr the set list holds.
    m_sets.Add(std::shared_ptr<CSelectable>(std::move(copy)));
    m_selected = *name;
    return true;
}

bool SetManager::New() {
    auto name = m_prompts.askName(NewSetPrompt(m_kind));
    if (!name)
        return false;
    if (const char* refusal = newNameRefusal(*name)) {
        m_ui.message(refusal);
        return false;
    }
    std::shared_ptr<CSelArray> set = m_sets.MakeSet(*name);
    // A new macro set is given its keys by FillWithKeys before it joins the list.
    if (m_kind == SetKind::Macro)
        static_cast<CMacroArray&>(*set).FillWithKeys();
    m_sets.Add(std::move(set));
    m_selected = *name;
    return true;
}

std::string SetManager::DeleteQuestion(const std::string& name) const {
    std::string worlds;
    if (m_worlds)
        for (const auto& world : *m_worlds)
            if (world && WorldSetName(*world, m_kind) == name)
                worlds += world->m_name + "\n";
    std::string question;
    // With worlds "Alpha" and "Beta" using the set, the question lists each on its own line before
    // asking "Delete set <name> ?".
    if (!worlds.empty())
        question = "The following worlds are using this list, and will be set to \n'default' if "
                   "you delete this list.\n\n" +
                   worlds + "\n";
    return question + "Delete set " + name + " ?";
}

bool SetManager::Delete() {
    CSelArray* set = selectedSet();
    if (!set) {
        m_ui.message("Please select a set to delete first.");
        return false;
    }
    if (set->GetName() == "Default") {
        m_ui.message("You cannot delete the default set.");
        return false;
    }
    // Nothing changes until the user confirms.
    if (!m_ui.askOkCancel(DeleteQuestion(m_selected)))
        return false;
    // Worlds are repointed before the set is removed; each world compares its set name exactly
    // with m_selected.
    if (m_worlds)
        for (const auto& world : *m_worlds)
            if (world && WorldSetName(*world, m_kind) == m_selected)
                WorldSetName(*world, m_kind) = "Default";
    RemoveItem(m_sets, set);
    m_selected = "Default";
    return true;
}

bool SetManager::Rename() {
    CSelArray* set = selectedSet();
    if (!set) {
        m_ui.message("Please select a set to rename first.");
        return false;
    }
    if (set->GetName() == "Default") {
        m_ui.message("You cannot rename the default set.");
        return false;
    }
    auto name = m_prompts.askRename(set->GetName());
    // A cancelled prompt or an unchanged name changes nothing.
    if (!name || *name == set->GetName())
        return false;
    // A new spelling of the same name is no clash with itself.
    const bool sameName = NamesEqual(*name, set->GetName());
    // Renaming "Combat" to "combat" skips newNameRefusal, which would otherwise find the set
    // itself through FindByName and refuse the name.
    if (const char* refusal = sameName && !name->empty() ? nullptr : newNameRefusal(*name)) {
        m_ui.message(refusal);
        return false;
    }
    const std::string old = set->GetName();
    // Worlds are matched by the exact old name and given the new one before the set itself is
    // renamed.
    if (m_worlds)
        for (const auto& world : *m_worlds)
            if (world && WorldSetName(*world, m_kind) == old)
                WorldSetName(*world, m_kind) = *name;
    set->SetName(*name);
    m_selected = *name;
    return true;
}

bool SetManager::Ok() {
    // Ok only checks that some set is selected; the selection is not looked up.
    if (m_selected.empty()) {
        m_ui.message("You must select a set before exiting this dialog.");
        return false;
    }
    return true;
}
