#pragma once

#include <string>
#include <string_view>
#include <vector>

class GameData;
class WorldVariables;

// The values a command reads: "@{v.name}" is the world's variable, any other
// "@{path}" the game's value. Either source may be absent.
struct CommandValueSources {
    // The game's data, when the world takes it (GMCP, MSDP).
    const GameData* gameData = nullptr;
    // The world's variables; without a world "@{v.name}" stays as typed.
    const WorldVariables* variables = nullptr;
};

// The text with its values filled in, in one pass, so that a value is never
// read again for values of its own. A variable without a value becomes
// nothing, and its name is added to `unknown` (once per text); a game value
// the tree does not hold stays as written, as it always has. Control
// characters of any value become spaces: a value cannot add a command line.
std::string ExpandCommandValues(std::string_view text, const CommandValueSources& sources,
                                std::vector<std::string>* unknown = nullptr);

// The prefix that makes "@{v.name}" a variable rather than a game value.
inline constexpr std::string_view kVariablePrefix = "v.";
