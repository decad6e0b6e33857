#pragma once

#include "persistence/MudDoc.h"

#include <nlohmann/json.hpp>

// The world list as JSON, the shape `tarnctl dump` prints and `tarnctl build`
// reads.
nlohmann::ordered_json WorldListToJson(const CMudDoc& doc, int version);
// Fills an empty document from JSON; throws JsonError on a wrong shape.
void WorldListFromJson(const nlohmann::ordered_json& json, CMudDoc& doc);
