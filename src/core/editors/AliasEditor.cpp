/*
 * Edits one alias set in place for the alias dialog, through the selected name m_current and the
 * translation box m_translation. Every action except Refill first writes the box back to the
 * selected alias, then changes the set and calls Refill so that both members match a line of the
 * list. The prompts check nothing, so names are checked here: duplicates with FindByName, and in
 * Add also empty names.
 */
#include "editors/AliasEditor.h"

#include "editors/EditorText.h"
#include "editors/NamePrompts.h"
#include "model/Rules.h"
#include "base/UserInterface.h"

#include <memory>

namespace {
const char* const kAliasExists =
    "An Alias with that name already exists, please choose another name.";
}

AliasEditor::AliasEditor(CAliasArray& set, UserInterface& ui, NamePrompts& prompts)
    : m_set(set), m_ui(ui), m_prompts(prompts) {}

std::vector<std::string> AliasEditor::ListNames() const {
    return SortedNames(m_set);
}

CAlias* AliasEditor::currentAlias() const {
    return static_cast<CAlias*>(FindForSelection(m_set, m_current));
}

void AliasEditor::storeTranslation() {
    if (CAlias* alias = currentAlias())
        alias->m_text = m_translation;
}

void AliasEditor::Refill() {
    const auto names = ListNames();
    if (names.empty()) {
        m_current.clear();
        m_translation.clear();
        return;
    }
    std::string line = names.front();
    for (const auto& name : names) {
        // An empty m_current matches the first line. After "go" is deleted, a line "gohome" would
        // be chosen if there is one, and otherwise the first line.
        if (StartsWithNoCase(name, m_current)) {
            line = name;
            break;
        }
    }
    m_current = line;
    CAlias* alias = currentAlias();
    m_translation = alias ? alias->m_text : std::string();
}

void AliasEditor::SelectionChanged(const std::string& newName) {
    // Stored before m_current changes, so the text goes to the alias that was shown with it.
    storeTranslation();
    m_current = newName;
    CAlias* alias = currentAlias();
    m_translation = alias ? alias->m_text : std::string();
}

bool AliasEditor::Add() {
    storeTranslation();
    auto name =
        m_prompts.askName("Enter the alias name\nThis is the text you will type to use the alias.");
    if (!name)
        return false;
    if (m_set.FindByName(*name)) {
        m_ui.message(kAliasExists);
        return false;
    }
    if (name->empty()) {
        m_ui.message("You must give a name to an Alias. Operation aborted.");
        return false;
    }
    m_set.Add(std::make_unique<CAlias>(*name, std::string()));
    m_current = *name;
    Refill();
    return true;
}

bool AliasEditor::Delete() {
    CAlias* alias = currentAlias();
    if (!alias) {
        m_ui.message("Please select an Alias to delete first.");
        return false;
    }
    // Keep what was typed into the box should the user answer Cancel: the
    // list is refilled either way and would otherwise show the old text.
    alias->m_text = m_translation;
    // The && stops at Cancel, so RemoveItem only runs after OK.
    const bool removed =
        m_ui.askOkCancel("Delete Alias " + m_current + " ?") && RemoveItem(m_set, alias);
    Refill();
    return removed;
}

bool AliasEditor::Rename() {
    CAlias* alias = currentAlias();
    if (!alias) {
        m_ui.message("Select an Alias to rename, first.");
        return false;
    }
    // Written back before the prompt, so the typed text survives a cancelled or refused rename.
    alias->m_text = m_translation;
    auto name = m_prompts.askRename(alias->GetName());
    if (!name)
        return false;
    if (m_set.FindByName(*name)) {
        m_ui.message(kAliasExists);
        return false;
    }
    alias->SetName(*name);
    m_current = *name;
    Refill();
    return true;
}
