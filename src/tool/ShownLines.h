#pragma once

#include "base/AppSettings.h"
#include "model/TriggerExtras.h"

#include <nlohmann/json.hpp>

class OutputBuffer;

// The store's lines, oldest first, as they would be shown: each its text
// without escape sequences and the stretches painted in other colours than
// the user's default light grey on black ("from"/"to" byte offsets into
// the text, "foreground"/"background" as "#rrggbb").
nlohmann::ordered_json ShownLinesJson(const OutputBuffer& buffer, CharacterSet charset);
