#pragma once

#include "model/Trigger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Fires a whole trigger set over a text with the same outcome as calling
// CTrigger::Fire of every trigger in set order (same answers, same sounds and
// messages in the same order), at a cost that hardly grows with the set.
//
// Each pattern is indexed under one of its literal words together with that
// word's place in the pattern. The text's words are looked up once each; a hit
// names a trigger and the word where an attempt of that trigger could succeed.
// A trigger without hits cannot match and is skipped; one with hits runs the
// same firing loop as CTrigger::Fire, but only at those words. Patterns with
// no literal word to index (all wildcards, all delimiters) are fired in full.
//
// The matcher does not notice changes to the set by itself: the owner calls
// Rebuild after adding, removing or reordering triggers or changing a
// pattern. Responses and sound files are read from the triggers while firing
// and need no rebuild. IsCurrent tells an owner that cannot track changes
// whether a rebuild is due. The matcher keeps the triggers it was built from
// alive, so a missed rebuild fires the old set rather than freed memory.
class TriggerSetMatcher {
public:
    struct Fired {
        int index = 0; // position of the trigger in the set
        std::string answer;
        bool operator==(const Fired&) const = default;
    };

    TriggerSetMatcher() = default;
    explicit TriggerSetMatcher(const CTriggerArray& set) { Rebuild(set); }

    void Rebuild(const CTriggerArray& set);
    // True when built from exactly these items with these patterns, in this
    // order. It visits every trigger: with thousands of triggers that costs
    // more than firing itself, so owners that can should call Rebuild when
    // they change the set and not check before every block.
    bool IsCurrent(const CTriggerArray& set) const;

    // The non-empty answers, in set order; a trigger not listed answered "".
    // Safe to call again from inside a user-interface call it makes (a modal
    // message box may deliver more text).
    std::vector<Fired> Fire(const char* text, FireContext& ctx);

private:
    enum class Kind : std::uint8_t { Never, Indexed, FullScan };
    struct Rule {
        std::shared_ptr<CSelectable> item;
        const CTrigger* trigger = nullptr;
        std::string pattern; // as built, for IsCurrent
        Kind kind = Kind::Never;
    };
    // A trigger whose anchor word sits `offset` words into its pattern.
    struct Hit {
        int trigger;
        int offset;
    };
    // Open-addressing slot for one upper-cased anchor word.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t wordBegin = 0, wordLength = 0; // wordLength 0: free slot
        std::uint32_t hitBegin = 0, hitEnd = 0;
    };
    struct Candidate {
        int trigger;
        const char* start;
        bool operator<(const Candidate& o) const {
            return trigger != o.trigger ? trigger < o.trigger : start < o.start;
        }
    };
    struct Scratch {
        std::vector<const char*> wordStarts;
        std::vector<Candidate> candidates;
    };

    const Slot* lookup(std::uint64_t hash, const char* word, std::size_t length) const;
    void collectCandidates(const char* text, Scratch& scratch) const;

    std::vector<Rule> m_rules;
    std::vector<int> m_fullScan; // indices of FullScan rules, ascending
    std::vector<Slot> m_slots;   // size a power of two, or empty
    std::string m_words;         // the anchor words, upper-cased, end to end
    std::vector<Hit> m_hits;
    std::size_t m_minWord = 0, m_maxWord = 0;
    Scratch m_scratch;
    bool m_busy = false;
};
