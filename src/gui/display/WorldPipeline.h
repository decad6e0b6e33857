#pragma once

#include "model/Trigger.h"

#include <string>
#include <string_view>
#include <vector>

class CMudDoc;
class CWorld;
class OutputBuffer;
struct AppSettings;

// The text work of a world window that needs no window: what a typed
// command sends and shows, and what the triggers see of a received block.

struct OutgoingText {
    std::string show; // local output (echo, reports), possibly empty
    std::string send; // bytes for the server
};
OutgoingText PrepareCommand(const std::string& command, const CWorld* world, const CMudDoc* doc,
                            const AppSettings& settings);

// The block without escape sequences, after the incomplete newest line of
// the store when there is one; at most one text buffer long.
std::string TriggerText(const OutputBuffer& buffer, std::string_view block);

// The non-empty answers of the world's triggers, in set order.
std::vector<std::string> FireTriggers(const CMudDoc* doc, const CWorld* world,
                                      const std::string& text, FireContext& context);
