#pragma once

#include <string>
#include <vector>

class CTriggerArray;
struct FireContext;

// Fires every trigger of a set over one text, in set order; every trigger is
// tried, also after one has fired.
class TriggerRunner {
public:
    // The non-empty answers, in trigger order.
    std::vector<std::string> Fire(const CTriggerArray& set, const char* text, FireContext& ctx);
};
