#include "shell/MacroKeys.h"

#include "model/Rules.h"
#include "persistence/MudDoc.h"

std::string MacroKeyName(int n) {
    return "F" + std::to_string(n);
}

CMacroArray* ActiveMacroSet(const CMudDoc* doc, const CWorld* world) {
    if (!doc || !world)
        return nullptr;
    return doc->FindMacroSet(world->m_macroSet);
}

std::array<std::string, kMacroKeys> MacroCaptions(const CMacroArray& set) {
    std::array<std::string, kMacroKeys> captions;
    for (int n = 1; n <= kMacroKeys; ++n) {
        if (auto* macro = dynamic_cast<CMacro*>(set.FindByName(MacroKeyName(n))))
            captions[static_cast<std::size_t>(n - 1)] =
                macro->m_text.substr(0, kMacroCaptionLength);
    }
    return captions;
}

void ExpandMacroLineBreaks(std::string& text) {
    // A replacement can never form a new backslash-n with what precedes it,
    // so one pass from the left finds every sequence a search from the start
    // after each replacement would find.
    std::size_t pos = 0;
    while ((pos = text.find("\\n", pos)) != std::string::npos) {
        text.replace(pos, 2, "\r\n");
        pos += 2;
    }
}

std::optional<std::string> TakeMacroCommand(const CMudDoc* doc, const CWorld* world,
                                            std::string_view key) {
    CMacroArray* set = ActiveMacroSet(doc, world);
    if (!set)
        return std::nullopt;
    auto* macro = dynamic_cast<CMacro*>(set->FindByName(key));
    if (!macro)
        return std::nullopt;
    ExpandMacroLineBreaks(macro->m_text);
    return macro->m_text;
}
