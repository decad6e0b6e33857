#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class CSetList;
class CTimer;

// Timer sets as the settings file beside the world list and tarnctl keep
// them:
//
//     "timerSets": [{"name": "Default", "timers": [
//         {"name": "save", "interval": 600, "repeat": true,
//          "commands": "save", "enabled": true}]}]
//
// "interval" is in seconds, in tenths from 0.1 to 86400. Texts are UTF-8.
// Read entry by entry: a set or a timer that cannot be read is named in the
// problems and kept as it came (its JSON text), to be written back, so a
// damaged entry is never replaced by nothing on disk.

nlohmann::ordered_json TimerToJson(const CTimer& timer);
// Null (after adding the problem) when a known field is missing or wrong.
std::unique_ptr<CTimer> TimerFromJson(const nlohmann::ordered_json& entry,
                                      std::vector<std::string>& problems);

// The sets as a JSON list, with the kept entries of sets that could not be
// read after them.
nlohmann::ordered_json TimerSetsToJson(const CSetList& sets,
                                       const std::vector<std::string>& keptSets = {});
// Replaces the sets by those of the list; returns the entries of sets that
// could not be read at all (kept to be written back). A set always named
// "Default" is there afterwards.
std::vector<std::string> TimerSetsFromJson(const nlohmann::ordered_json& list, CSetList& sets,
                                           std::vector<std::string>& problems);

// Only the empty "Default" set: nothing a settings file needs to hold.
bool TimerSetsAreDefault(const CSetList& sets);
// Makes sure the list holds a set named "Default".
void EnsureDefaultTimerSet(CSetList& sets);
