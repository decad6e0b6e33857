#pragma once

#include <optional>
#include <string>

// The two name prompts every editor asks with. They check nothing: empty
// names, duplicates and every other rule belong to the caller.
class NamePrompts {
public:
    virtual ~NamePrompts() = default;

    // Asks for a new name under the given prompt; nullopt when cancelled.
    virtual std::optional<std::string> askName(const std::string& prompt) = 0;
    // Shows the old name and asks for the new one; nullopt when cancelled.
    virtual std::optional<std::string> askRename(const std::string& oldName) = 0;
};
