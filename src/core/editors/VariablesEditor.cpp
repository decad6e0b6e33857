/*
 * Lists, sets and deletes one world's variables for the Variables window, in place, asking before
 * a value is replaced or removed.
 */
#include "editors/VariablesEditor.h"

#include "base/UserInterface.h"
#include "model/WorldVariables.h"

VariablesEditor::VariablesEditor(WorldVariables& variables, UserInterface& ui)
    : m_variables(variables), m_ui(ui) {}

std::vector<std::string> VariablesEditor::Entries() const {
    std::vector<std::string> entries;
    for (const auto& [name, value] : m_variables.All())
        entries.push_back(name + "\t" + value);
    return entries;
}

std::string VariablesEditor::NameAt(int line) const {
    int i = 0;
    // Walks All() in the same order as Entries, so a list line's index finds the same variable; a
    // negative or past-the-end line gives empty.
    for (const auto& entry : m_variables.All())
        if (i++ == line)
            return entry.first;
    return {};
}

bool VariablesEditor::Set(const std::string& oldName, const std::string& name,
                          const std::string& value) {
    if (!WorldVariables::IsValidName(name)) {
        m_ui.message("Error: A variable's name is 1 to 64 letters (A-Z, a-z), digits and _; "
                     "it is used as @{v.name}");
        return false;
    }
    // Example: editing "hp" into "mana" while "mana" already has a value asks first; Cancel leaves
    // both variables unchanged.
    if (name != oldName && m_variables.Find(name) &&
        !m_ui.askOkCancel("The variable " + name + " has a value already. Replace it?"))
        return false;
    // The old name is removed only after the checks pass; an empty oldName means a new variable.
    if (!oldName.empty() && oldName != name)
        m_variables.Remove(oldName);
    m_variables.Set(name, value);
    return true;
}

bool VariablesEditor::Delete(const std::string& name) {
    if (!m_variables.Find(name) || !m_ui.askOkCancel("Delete variable " + name + " ?"))
        return false;
    return m_variables.Remove(name);
}
