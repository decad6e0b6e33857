#pragma once

#include "model/Trigger.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Fires a whole trigger set over a text with the same outcome as calling
// CTrigger::Fire of every trigger in set order (same answers, same sounds and
// messages in the same order), at a cost that hardly grows with the set.
// The index is built for one character set: its words are split and folded
// as that set's word rules say (WordRules.h). Triggers whose pattern is a
// regular expression are left to TriggerRunner and never fire here.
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
    // One command to send: the answer of one match.
    struct Fired {
        int index = 0; // position of the trigger in the set
        std::string answer;
        bool operator==(const Fired&) const = default;
    };

    TriggerSetMatcher() = default;
    explicit TriggerSetMatcher(const CTriggerArray& set,
                               CharacterSet charset = CharacterSet::SevenBit) {
        Rebuild(set, charset);
    }

    void Rebuild(const CTriggerArray& set, CharacterSet charset = CharacterSet::SevenBit);
    // True when built for this character set from exactly these items with
    // these patterns, in this order. While no rule anywhere has changed since
    // the last answer for this set (CSelectable::RuleRevision) it costs one
    // comparison; after a change it visits every trigger once.
    bool IsCurrent(const CTriggerArray& set,
                   CharacterSet charset = CharacterSet::SevenBit) const;

    // The answers, in set order and within a trigger in text order; a
    // trigger not listed answered nothing. The input is read in the set the
    // index was built for, whatever it says. Safe to call again from inside
    // a user-interface call it makes (a modal message box may deliver more
    // text).
    // With `matches`, where each trigger matched is appended there too (see
    // CTrigger::FireOver).
    std::vector<Fired> Fire(const TriggerInput& input, FireContext& ctx,
                            std::vector<TriggerLineMatch>* matches = nullptr);
    std::vector<Fired> Fire(const char* text, FireContext& ctx) {
        return Fire(TriggerInput{text, m_charset}, ctx);
    }

private:
    enum class Kind : std::uint8_t { Never, Indexed, FullScan };
    struct Rule {
        std::shared_ptr<CSelectable> item;
        const CTrigger* trigger = nullptr;
        std::string name;    // as built, for IsCurrent
        std::string pattern; // as the word rules read it (WordPattern)
        Kind kind = Kind::Never;
    };
    // A trigger whose anchor word sits `offset` words into its pattern.
    struct Hit {
        int trigger;
        int offset;
    };
    // Open-addressing slot for one anchor word, kept as the keys of its
    // characters (WordChar::key).
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t wordBegin = 0, wordLength = 0; // in keys; wordLength 0: free slot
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
    template <bool SevenBit>
    void collectCandidates(const char* text, Scratch& scratch) const;

    std::vector<Rule> m_rules;
    std::vector<int> m_fullScan; // indices of FullScan rules, ascending
    std::vector<Slot> m_slots;   // size a power of two, or empty
    std::u32string m_words;      // the anchor words' keys, end to end
    std::vector<Hit> m_hits;
    std::size_t m_minWord = 0, m_maxWord = 0;
    // For each low byte of an anchor's first key, the lengths its anchors
    // have (bit n: n keys; bit 63: 63 or more). Most words of a text fail
    // this test and are passed over without being hashed or looked up.
    std::array<std::uint64_t, 256> m_lengthsByFirst{};
    CharacterSet m_charset = CharacterSet::SevenBit;
    // The set last found current and the rule revision it was found at.
    mutable const CTriggerArray* m_builtFrom = nullptr;
    mutable std::uint64_t m_builtAt = 0;
    Scratch m_scratch;
    bool m_busy = false;
};
