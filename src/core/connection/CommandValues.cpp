/*
 * Replaces each "@{name}" in a command text with a value in one left-to-right scan. Names that
 * start with the variable prefix are looked up in the world's variables, and other names in the
 * game data unless NamesThePassword accepts them. Copying of the text and the values goes only
 * forward, so an inserted value is never scanned again.
 */
#include "connection/CommandValues.h"

#include "gamedata/GameData.h"
#include "model/WorldVariables.h"

#include <algorithm>
#include <optional>

namespace {

// Bytes below 0x20 and DEL become spaces, so a value holding a line break cannot split one command
// into two.
void AppendClean(std::string& out, std::string_view value) {
    for (char c : value)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
}

} // namespace

std::string ExpandCommandValues(std::string_view text, const CommandValueSources& sources,
                                std::vector<std::string>* unknown) {
    // With neither source there is nothing to look up, and the text comes back unchanged.
    if (!sources.gameData && !sources.variables)
        return std::string(text);
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find("@{", pos);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = text.find('}', start + 2);
        if (end == std::string_view::npos)
            break;
        const std::string_view name = text.substr(start + 2, end - start - 2);
        // A name holding "{", a space or a tab is never looked up, so "@{a b}" stays as written.
        const bool plain = name.find_first_of("{ \t") == std::string_view::npos;
        std::optional<std::string> value;
        if (plain && sources.variables && name.starts_with(kVariablePrefix)) {
            const std::string_view variable = name.substr(kVariablePrefix.size());
            if (const std::string* found = sources.variables->Find(variable)) {
                value = *found;
            } else {
                value = std::string();
                // The list may already hold names from the caller, so each name is added only when
                // it is not yet present.
                if (unknown &&
                    std::find(unknown->begin(), unknown->end(), variable) == unknown->end())
                    unknown->emplace_back(variable);
            }
        } else if (plain && sources.gameData && !NamesThePassword(name)) {
            value = sources.gameData->ScalarText(name);
        }
        if (!value) {
            // Not a value of either source: the text stays, and the search
            // goes on past the "@{" only, so "@{@{v.x}" still expands.
            out.append(text.substr(pos, start + 2 - pos));
            pos = start + 2;
            continue;
        }
        out.append(text.substr(pos, start - pos));
        AppendClean(out, *value);
        pos = end + 1;
    }
    out.append(text.substr(pos));
    return out;
}
