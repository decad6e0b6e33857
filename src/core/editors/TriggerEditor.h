#pragma once

#include "model/TriggerExtras.h"

#include <string>
#include <vector>

class CTrigger;
class CTriggerArray;
class NamePrompts;
class UserInterface;

// What the trigger editor does with one trigger set, changed in place. The
// dialog hands the typed output, sound and extras to the fields before each
// action and shows them afterwards; they reach the trigger named by
// m_selected when the selection changes, on Add and on OK. A trigger set to
// read its pattern as a regular expression that does not compile is refused
// there: the user is told PCRE2's message and where in the pattern, nothing
// of the fields is stored, and the selection stays.
class TriggerEditor {
public:
    TriggerEditor(CTriggerArray& set, UserInterface& ui, NamePrompts& prompts);

    std::vector<std::string> ListNames() const;

    // Shows the first trigger of the set (in the set's order), or empty
    // fields when the set has none.
    void Open();
    // False after the refusal.
    bool StoreFields();
    // False after the refusal: the fields still show the trigger that was
    // selected.
    bool SelectionChanged(const std::string& newPattern);
    // True when a trigger was added; it is then the selected one.
    bool Add();
    // lineSelected: whether a line of the list is selected.
    void Delete(bool lineSelected);
    // Plays the sound field's file, or tells the user it is missing.
    void Test();
    // False after the refusal: the dialog stays open.
    bool Ok() { return StoreFields(); }
    // Whether the fields belong to a trigger; in an empty set they are
    // empty and take no typing.
    bool HasTrigger() const;

    std::string m_sound;
    std::string m_output;
    TriggerExtras m_extras;
    std::string m_selected;

private:
    CTrigger* selectedTrigger() const;
    void loadFirst();
    void load(const CTrigger& trigger);

    CTriggerArray& m_set;
    UserInterface& m_ui;
    NamePrompts& m_prompts;
};
