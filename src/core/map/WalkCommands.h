#pragma once

#include "map/PathFinder.h"

#include <string>
#include <string_view>
#include <vector>

class CSpeedWalkArray;

// One direction character of a speedwalk set and the command it stands for,
// as the outgoing pipeline expands it.
struct SpeedwalkKey {
    char key = 0;
    std::string text;
};

// The keys a speedwalk string can use: for each character the entry that
// the pipeline would pick (the first in set order, letter case aside).
// Digits, spaces and semicolons cannot be direction keys there, so they are
// left out. No set: no keys.
std::vector<SpeedwalkKey> UsableSpeedwalkKeys(const CSpeedWalkArray* set);

// The path as the commands the game is sent, one a step.
std::vector<std::string> StepCommands(const std::vector<PathStep>& steps);

// The path in as few commands as the speedwalk keys allow: each run of
// steps the keys can spell becomes one speedwalk (the prefix, then counts
// and keys: "#3nse"), and each other step is its own command. A key spells
// a step when its text is the step's command, or the same direction under
// another name ("North" for "n"), letter case aside.
std::vector<std::string> SpeedwalkCommands(const std::vector<PathStep>& steps,
                                           std::string_view prefix,
                                           const std::vector<SpeedwalkKey>& keys);
