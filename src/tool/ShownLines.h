#pragma once

#include "base/AppSettings.h"
#include "model/TriggerExtras.h"

#include <nlohmann/json.hpp>

class OutputBuffer;

// What a trigger object of tarnctl's input says it does to its line:
// "gag" (true/false), "highlightForeground" and "highlightBackground" (a
// palette entry 0-15 or "#rrggbb"), "highlightWholeLine", "substitution"
// (a text: the matched text is shown as it). Throws JsonError for a field
// of the wrong kind.
void ReadLineEffectFields(const nlohmann::ordered_json& trigger, TriggerExtras& extras);

// The store's lines, oldest first, as they would be shown: each its text
// without escape sequences and the stretches painted in other colours than
// the user's default light grey on black ("from"/"to" byte offsets into
// the text, "foreground"/"background" as "#rrggbb").
nlohmann::ordered_json ShownLinesJson(const OutputBuffer& buffer, CharacterSet charset);
