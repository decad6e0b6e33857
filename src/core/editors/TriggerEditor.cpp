/*
 * Keeps the trigger dialog's fields in step with one trigger set. load copies a trigger's
 * response, sound and extras into the public fields and makes it the selection; StoreFields writes
 * them back to the trigger that m_selected names. SelectionChanged, Add and Ok call StoreFields
 * first and stop when it refuses, so a regular expression that does not compile holds the dialog
 * on the trigger that has it.
 */
#include "editors/TriggerEditor.h"

#include "editors/EditorText.h"
#include "editors/NamePrompts.h"
#include "model/Trigger.h"
#include "model/TriggerRegex.h"
#include "persistence/File.h"
#include "base/UserInterface.h"

#include <memory>

TriggerEditor::TriggerEditor(CTriggerArray& set, UserInterface& ui, NamePrompts& prompts)
    : m_set(set), m_ui(ui), m_prompts(prompts) {}

std::vector<std::string> TriggerEditor::ListNames() const {
    return SortedNames(m_set);
}

CTrigger* TriggerEditor::selectedTrigger() const {
    // m_selected may name a trigger that is no longer in the set, giving null.
    return static_cast<CTrigger*>(FindForSelection(m_set, m_selected));
}

void TriggerEditor::load(const CTrigger& trigger) {
    m_selected = trigger.GetName();
    m_output = trigger.m_response;
    m_sound = trigger.m_soundFile;
    m_extras = trigger.m_extras;
}

void TriggerEditor::loadFirst() {
    for (const auto& item : m_set.Items()) {
        if (item) {
            load(static_cast<const CTrigger&>(*item));
            return;
        }
    }
    // An empty set: the fields of a deleted trigger would look editable
    // while nothing would ever take what is typed there.
    m_selected.clear();
    m_output.clear();
    m_sound.clear();
    m_extras = {};
}

bool TriggerEditor::HasTrigger() const {
    return selectedTrigger() != nullptr;
}

void TriggerEditor::Open() {
    loadFirst();
}

bool TriggerEditor::StoreFields() {
    CTrigger* trigger = selectedTrigger();
    // No selected trigger, as in an empty set: nothing to store and nothing to refuse.
    if (!trigger)
        return true;
    if (m_extras.kind == TriggerMatchKind::RegularExpression) {
        // The trigger's name is its pattern; it is checked before any field is written, so a
        // refusal leaves the trigger as it was.
        if (auto error = TriggerRegex::Check(trigger->GetName(), m_extras.caseSensitive)) {
            m_ui.message("The trigger text is not a regular expression that can be used: " +
                         error->Describe() + ".");
            return false;
        }
    }
    trigger->m_response = m_output;
    trigger->m_soundFile = m_sound;
    if (trigger->m_extras != m_extras)
        trigger->SetExtras(m_extras);
    return true;
}

bool TriggerEditor::SelectionChanged(const std::string& newPattern) {
    if (!StoreFields())
        return false;
    m_selected = newPattern;
    // If newPattern names no trigger, the fields keep the values they had.
    if (CTrigger* trigger = selectedTrigger())
        load(*trigger);
    return true;
}

bool TriggerEditor::Add() {
    if (!StoreFields())
        return false;
    auto pattern = m_prompts.askName("Enter the text that will cause the trigger to be activated.");
    if (!pattern || pattern->empty())
        return false;
    if (m_set.FindByName(*pattern)) {
        m_ui.message("That trigger already exists.");
        return false;
    }
    // The new trigger starts with its default response, sound and extras, which load then shows.
    CTrigger* trigger = m_set.Add(std::make_unique<CTrigger>());
    trigger->SetName(*pattern);
    load(*trigger);
    return true;
}

void TriggerEditor::Delete(bool lineSelected) {
    if (!lineSelected)
        m_ui.message("Select a trigger, then hit delete");
    else
        RemoveItem(m_set, selectedTrigger());
    // Runs after either branch, so the fields move to the first remaining trigger, or are cleared
    // when none is left.
    loadFirst();
}

void TriggerEditor::Test() {
    // An empty sound field plays nothing and tells nothing.
    if (m_sound.empty())
        return;
    if (!FileExists(m_sound)) {
        m_ui.message("Couldn't find specified sound file.");
        return;
    }
    m_ui.playSound(m_sound);
}
