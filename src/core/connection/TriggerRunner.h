#pragma once

#include "model/TriggerSetMatcher.h"

#include <string>
#include <vector>

class CTriggerArray;
struct FireContext;

// Fires every trigger of a set over one text, with the outcome of calling
// each trigger's Fire in set order; every trigger is tried, also after one
// has fired. The set's word index is kept between blocks and rebuilt when
// the set differs from the one it was built from (edited, or another set).
class TriggerRunner {
public:
    // The non-empty answers, in trigger order.
    std::vector<std::string> Fire(const CTriggerArray& set, const char* text, FireContext& ctx);

private:
    TriggerSetMatcher m_matcher;
};
