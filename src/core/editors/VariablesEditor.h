#pragma once

#include <string>
#include <vector>

class UserInterface;
class WorldVariables;

// What the Variables window does with one world's variables, changed in
// place.
class VariablesEditor {
public:
    VariablesEditor(WorldVariables& variables, UserInterface& ui);

    // One line per variable, by name: "name\tvalue".
    std::vector<std::string> Entries() const;
    // The name of a list line, or empty.
    std::string NameAt(int line) const;

    // False when the name was refused with its message. Setting a name that
    // has a value already (other than `oldName`, when editing) asks first.
    bool Set(const std::string& oldName, const std::string& name, const std::string& value);
    // Asks, and on OK removes the variable; true when removed.
    bool Delete(const std::string& name);

private:
    WorldVariables& m_variables;
    UserInterface& m_ui;
};
