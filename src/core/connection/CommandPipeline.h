#pragma once

#include "base/AppSettings.h"

#include <string>
#include <string_view>
#include <vector>

class CAliasArray;
class GameData;
class CMudDoc;
class CSpeedWalkArray;
class CWorld;
class WorldVariables;

// The document's four command settings, as plain values.
struct CommandSettings {
    bool stackingEnabled = false;
    std::string stackingChar = ";"; // only its first character is used
    bool speedWalkEnabled = false;
    std::string speedWalkPrefix = "/w";
};

// Everything one command is processed against. The sets are read, never
// changed; a null set is a set the world names but the document lacks.
struct CommandContext {
    bool hasWorld = false; // aliases and speedwalks apply only with a world
    const CAliasArray* aliases = nullptr;
    const CSpeedWalkArray* speedWalks = nullptr;
    CommandSettings settings;
    bool localEcho = false;
    bool connected = false;
    // The connection's character set: aliases read words by its rules.
    CharacterSet charset = CharacterSet::SevenBit;
    // The game's data, when the world has GMCP or MSDP on: "@{name}" of
    // the commands is replaced by its value.
    const GameData* gameData = nullptr;
    // The world's variables: "@{v.name}" of the commands is replaced by its
    // value, or by nothing when it has none.
    const WorldVariables* variables = nullptr;
};

// What the world window has to carry out for one command, in this order:
// show each text of `shown` (speedwalk reports, then the echo), then queue
// `queued` on the connection when it is not empty.
struct CommandOutcome {
    std::vector<std::string> shown;
    std::string queued;
    // Variables the command read that have no value (each name once).
    std::vector<std::string> unknownVariables;
};

// The context of a world window: its current world (null when it has none)
// and the document's sets and settings.
CommandContext CommandContextFor(const CMudDoc& doc, const CWorld* world, bool localEcho,
                                 bool connected);

// One command line, as typed, sent by a macro or answered by a trigger,
// through alias translation, stacking, speedwalk expansion, echo and sending.
// The text to echo and the bytes to queue are the command lines with one line
// feed each, as far as they fit one text buffer.
CommandOutcome RunCommand(std::string_view command, const CommandContext& context);

// The first alias of the set that matches, applied once; the text unchanged
// when none does or there is no set.
std::string TranslateAlias(const std::string& command, const CAliasArray* aliases,
                           CharacterSet charset = CharacterSet::SevenBit);

// Every stacking character turned into a line feed.
std::string StackCommands(std::string text, std::string_view stackingChar);

// Expands the directions after the speedwalk prefix into movement commands,
// each followed by a line feed. Every character that no speedwalk of the set
// maps, other than a space or a semicolon, adds one report to `reports`.
// Expansion stops growing once it no longer fits a text buffer (a huge repeat
// count); the rest of the directions is still read and reported.
std::string SpeedwalkExpand(std::string_view directions, const CSpeedWalkArray* set,
                            std::vector<std::string>& reports);
