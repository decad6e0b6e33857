#pragma once

#include "model/TriggerExtras.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A world's variables: names the player (or a trigger) gives texts to, read
// back in commands as "@{v.name}". They belong to the world record, so they
// follow it through renames and copies and go with it when it is deleted.
class WorldVariables {
public:
    // Longest name and value kept; a value is cut to fit a command.
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr std::size_t kMaxValueLength = 1024;

    // Letters, digits and '_' (ASCII), 1 to kMaxNameLength of them: the
    // name has to end at the '}' of "@{v.name}" and read the same in every
    // character set.
    static bool IsValidName(std::string_view name);
    // The value as it is kept: line breaks and other control characters
    // become spaces (a value must never end a command line and start
    // another), cut to kMaxValueLength bytes without splitting a UTF-8
    // character.
    static std::string CleanValue(std::string_view value);

    // Null when the name has no value.
    const std::string* Find(std::string_view name) const;
    // False, changing nothing, for a name IsValidName refuses.
    bool Set(std::string_view name, std::string_view value);
    bool Remove(std::string_view name);
    void Clear() { m_values.clear(); }

    bool empty() const { return m_values.empty(); }
    std::size_t size() const { return m_values.size(); }
    // By name, so the window and the file list them in a stable order.
    const std::map<std::string, std::string, std::less<>>& All() const { return m_values; }

    bool operator==(const WorldVariables&) const = default;

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

// Gives each variable that a matched trigger sets its value from the match,
// in the order of the matches (so a later trigger of the line wins). Matches
// of triggers that set no variable, or name one that cannot be a variable,
// change nothing. Returns the names that were set, in order.
std::vector<std::string> ApplyVariableMatches(const std::vector<TriggerLineMatch>& matches,
                                              WorldVariables& variables);
