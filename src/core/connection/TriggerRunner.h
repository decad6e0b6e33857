#pragma once

#include "model/TriggerSetMatcher.h"

#include <string>
#include <vector>

class CTriggerArray;
struct FireContext;

// Fires every trigger of a set over one trigger text, with the outcome of
// calling each trigger's Fire in set order; every trigger is tried, also
// after one has fired. The set's word index is kept between blocks and
// rebuilt when the set differs from the one it was built from (edited, or
// another set) or the text comes in another character set.
class TriggerRunner {
public:
    // The commands to send, one per match: in trigger order, and within a
    // trigger in text order. With `matches`, every match of every trigger
    // tried is appended there in the same order, with offsets into
    // input.text; those in the seen front too (what a line shows depends
    // on all of it), though they answer nothing.
    std::vector<std::string> Fire(const CTriggerArray& set, const TriggerInput& input,
                                  FireContext& ctx,
                                  std::vector<TriggerLineMatch>* matches = nullptr);

private:
    TriggerSetMatcher m_matcher;
};
