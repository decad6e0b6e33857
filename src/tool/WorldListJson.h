#pragma once

#include "persistence/MudDoc.h"

#include <nlohmann/json.hpp>

// The world list as JSON, the shape `tarnctl dump` prints and `tarnctl build`
// reads.
nlohmann::ordered_json WorldListToJson(const CMudDoc& doc, int version);
// Makes the document what the JSON describes, with a new document's values
// for whatever it leaves out (a set list left out is the new document's
// Default set); throws JsonError on a wrong shape.
void WorldListFromJson(const nlohmann::ordered_json& json, CMudDoc& doc);

// One trigger of a set as an item: pattern, response and sound file, then
// whatever it does beyond them (the keys of the settings file beside the
// world list: "match", "caseSensitive", "gag", ...), left out at their
// defaults. Reading throws JsonError on a wrong value.
nlohmann::ordered_json TriggerToJson(const CTrigger& trigger);
std::unique_ptr<CTrigger> TriggerFromJson(const nlohmann::ordered_json& item);
