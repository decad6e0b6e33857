#pragma once

#include <string>
#include <vector>

class CAlias;
class CAliasArray;
class NamePrompts;
class UserInterface;

// What the alias editor does with one alias set, changed in place. The dialog
// hands the translation box to m_translation before each action (and the
// newly selected line to SelectionChanged) and shows both members afterwards.
class AliasEditor {
public:
    AliasEditor(CAliasArray& set, UserInterface& ui, NamePrompts& prompts);

    std::vector<std::string> ListNames() const;

    // Selects the first line that begins with the current name (any case),
    // else the first line, and shows its translation.
    void Refill();
    void SelectionChanged(const std::string& newName);
    // Each returns true when the set changed.
    bool Add();
    bool Delete();
    bool Rename();
    void Ok() { storeTranslation(); }

    std::string m_current;
    std::string m_translation;

private:
    CAlias* currentAlias() const;
    void storeTranslation();

    CAliasArray& m_set;
    UserInterface& m_ui;
    NamePrompts& m_prompts;
};
