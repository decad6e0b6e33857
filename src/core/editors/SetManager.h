#pragma once

#include "editors/SetKind.h"

#include <memory>
#include <string>
#include <vector>

class CSelArray;
class CSetList;
class CWorld;
class NamePrompts;
class UserInterface;

// What the set manager dialog does with the document's sets of one kind. The
// dialog puts the list's selection into m_selected before Edit, Copy, Delete
// and Ok, and shows m_selected after Copy, New and Delete.
class SetManager {
public:
    // worlds may be null (the pack export chooses a set without them).
    SetManager(CSetList& sets, SetKind kind, std::vector<std::shared_ptr<CWorld>>* worlds,
               UserInterface& ui, NamePrompts& prompts);

    std::vector<std::string> ListNames() const;
    SetKind Kind() const { return m_kind; }

    // The set to open in the kind's editor, or null after telling the user to
    // select one.
    CSelArray* EditTarget();
    // Each returns true when the set list changed.
    bool Copy();
    bool New();
    bool Delete();
    // Gives the selected set a new name, and every world that used it the
    // new name too. "Default" keeps its name: worlds fall back on it.
    bool Rename();
    // False (after the message) while no set is selected.
    bool Ok();

    // The question Delete asks for the set of that name.
    std::string DeleteQuestion(const std::string& name) const;

    std::string m_selected;

private:
    CSelArray* selectedSet() const;
    // The refusal for a new set name, or empty when the name may be used.
    const char* newNameRefusal(const std::string& name) const;

    CSetList& m_sets;
    SetKind m_kind;
    std::vector<std::shared_ptr<CWorld>>* m_worlds;
    UserInterface& m_ui;
    NamePrompts& m_prompts;
};
