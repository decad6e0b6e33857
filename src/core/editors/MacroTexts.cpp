/*
 * Moves the ten function-key macro texts between a macro set and a MacroTexts array. Slot i holds
 * the macro named "F" followed by i+1.
 */
#include "editors/MacroTexts.h"

#include "model/Rules.h"

namespace {
std::string keyLabel(std::size_t index) {
    // Index 0 gives "F1", index 9 gives "F10".
    return "F" + std::to_string(index + 1);
}
} // namespace

MacroTexts LoadMacroTexts(const CMacroArray& set) {
    MacroTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (auto* macro = static_cast<const CMacro*>(set.FindByName(keyLabel(i))))
            texts[i] = macro->m_text;
    return texts;
}

void StoreMacroTexts(CMacroArray& set, const MacroTexts& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (auto* macro = static_cast<CMacro*>(set.FindByName(keyLabel(i))))
            macro->m_text = texts[i];
}
