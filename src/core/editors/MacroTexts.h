#pragma once

#include <array>
#include <string>

class CMacroArray;

using MacroTexts = std::array<std::string, 10>;

// The texts of the macros "F1".."F10" of a set; a missing macro gives "".
MacroTexts LoadMacroTexts(const CMacroArray& set);
// Stores the ten texts into the macros "F1".."F10"; a missing macro is
// skipped. Names and order of the macros never change.
void StoreMacroTexts(CMacroArray& set, const MacroTexts& texts);
