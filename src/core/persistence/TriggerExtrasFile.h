#pragma once

#include "model/TriggerExtras.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

class CSetList;
class CTriggerArray;

// What the triggers do beyond the world list file, as the "triggerSets" key
// of the settings file beside it:
//
//     "triggerSets": [{"name": "Default", "triggers": [
//         {"index": 3, "pattern": "^(\\w+) tells you", "match": "regex",
//          "caseSensitive": true, "gag": true, "highlightForeground": "#FFD700",
//          "highlightBackground": 4, "highlightWholeLine": true, "substitute": true,
//          "substitution": "%1 whispers", "stop": true, "setVariable": "target",
//          "variableValue": "%1"}]}]
//
// Only triggers with something other than the defaults have an entry, and
// an entry only the keys that differ. A colour is a palette index (0-15) or
// "#RRGGBB". A set is found by name; a trigger by its place in the set and
// its pattern, and when the trigger at that place has another pattern (the
// list was edited by a copy of the program that keeps no settings file), by
// the first trigger of that pattern not yet given an entry. An entry whose
// trigger is gone is not written again, so a trigger whose pattern was
// edited elsewhere goes back to being the plain word trigger it reads as.

inline constexpr const char* kTriggerSetsKey = "triggerSets";

nlohmann::ordered_json TriggerExtrasToJson(const TriggerExtras& extras);
// A key with a value of the wrong type keeps its default; what was wrong is
// added to `problems`, naming the key.
TriggerExtras TriggerExtrasFromJson(const nlohmann::ordered_json& entry,
                                    std::vector<std::string>& problems);

// The "triggerSets" value for the document's sets; null when no trigger
// has anything to keep.
nlohmann::ordered_json TriggerSetsToJson(const CSetList& sets);
// Gives every trigger of the sets its extras from the value (defaults for
// those without an entry), entry by entry: an entry that cannot be read
// costs only itself and is named in `problems`.
void ReadTriggerSetsJson(const nlohmann::ordered_json& value, const CSetList& sets,
                         std::vector<std::string>& problems);
// Every trigger of the sets back to the defaults.
void ClearTriggerExtras(const CSetList& sets);
// Whether any trigger of the sets has extras to keep.
bool AnyTriggerExtras(const CSetList& sets);

// The triggers of one set as a list of entries, and back (for the file
// beside an exported pack). ApplyTriggerEntries returns how many entries
// found their trigger.
nlohmann::ordered_json TriggerEntriesToJson(const CTriggerArray& set);
int ApplyTriggerEntries(const nlohmann::ordered_json& entries, const CTriggerArray& set,
                        std::vector<std::string>& problems);
