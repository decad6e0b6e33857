#pragma once

#include "model/RegexLine.h"
#include "model/TriggerRegexSet.h"
#include "model/TriggerSetMatcher.h"

#include <memory>
#include <string>
#include <vector>

class CSelectable;
class CTriggerArray;
struct FireContext;

// Fires every trigger of a set over one trigger text: word triggers through
// the set's word index, regular expressions line by line. Triggers are
// tried in set order, on every line; a trigger marked "stop" that matches a
// line keeps the triggers after it from being tried on that line. What is
// built from the set (word index, compiled expressions) is kept between
// blocks and rebuilt when the set differs from the one it was built from
// (edited, or another set) or the text comes in another character set.
//
// A regular expression is searched on each line of the text, the last one
// also when the server has not ended it yet (a prompt). A match that could
// still grow with the rest of an unfinished line waits for it, so that its
// groups are whole; a match that ends within the front earlier texts held
// answered then (TriggerInput).
class TriggerRunner {
public:
    // The commands to send, one per match: in trigger order, and within a
    // trigger in text order. When `matches` is given, every match of every
    // trigger tried is added to it in the same order, with byte offsets into
    // input.text (matches in the seen front too: they answer nothing).
    std::vector<std::string> Fire(const CTriggerArray& set, const TriggerInput& input,
                                  FireContext& ctx,
                                  std::vector<TriggerLineMatch>* matches = nullptr);

private:
    struct RuleState {
        std::shared_ptr<CSelectable> item;
        std::string name;
        TriggerMatchKind kind = TriggerMatchKind::Words;
        bool caseSensitive = false;
        bool stop = false;
    };
    // A word trigger marked "stop", with its pattern as the word rules read it.
    struct StopWord {
        int index = 0;
        const CTrigger* trigger = nullptr;
        std::string pattern;
    };
    // One effect, tagged for the final order.
    struct Tagged {
        int index = 0;
        std::string answer;
    };
    struct TaggedMatch {
        int index = 0;
        TriggerLineMatch match;
    };
    // A sound or message of a regular expression's match. They are played
    // once all lines are read: a message box may deliver more text, and with
    // it a nested call of Fire.
    struct Effect {
        std::string sound;
        std::string message;
    };
    struct Line {
        std::size_t begin = 0;
        std::string_view text;
        std::size_t seen = 0; // bytes of this line in the seen front
        bool ended = false;
        // The line as the expressions read it: in m_joined, and where its
        // offsets map back to the line's bytes (npos: they are the same).
        std::size_t utf8Begin = 0, utf8Length = 0;
        std::size_t mapBegin = std::string_view::npos;
    };

    bool isCurrent(const CTriggerArray& set, CharacterSet charset) const;
    void rebuild(const CTriggerArray& set, CharacterSet charset);
    // The first trigger after which nothing is tried on this line (INT_MAX:
    // none), with the regular expressions' effects up to it.
    int fireRegexes(const Line& line, const std::vector<int>& candidates, CharacterSet charset,
                    const FireContext& ctx, std::vector<Tagged>& answers,
                    std::vector<Effect>& effects, std::vector<TaggedMatch>* matches);
    // Reads every line as the expressions do into m_joined, and finds the
    // expressions worth running on each (m_marks, sorted by line).
    void prepareLines(std::vector<Line>& lines, CharacterSet charset);
    // Whether the expression matched the line at all (also where it
    // answered nothing).
    bool fireRegex(TriggerRegexSet::Entry& entry, const Line& line, const FireContext& ctx,
                   std::vector<Tagged>& answers, std::vector<Effect>& effects,
                   std::vector<TaggedMatch>* matches);
    // The word triggers over a stretch of the text; with a cut, only those
    // up to it.
    void fireWords(const Line& line, CharacterSet charset, int cut, FireContext& ctx,
                   std::vector<TaggedMatch>* found, std::vector<Tagged>& answers);
    // The trigger's position in the set as last built.
    int indexOf(const CTrigger* trigger) const;

    TriggerSetMatcher m_matcher;
    TriggerRegexSet m_regexes;
    std::vector<StopWord> m_stopWords;
    std::vector<RuleState> m_state;
    bool m_hasWords = false;
    CharacterSet m_charset = CharacterSet::SevenBit;
    mutable const CTriggerArray* m_builtFrom = nullptr;
    mutable std::uint64_t m_builtAt = 0;
    bool m_built = false;
    RegexLine m_line;
    std::string m_joined;
    std::vector<std::uint32_t> m_lineEnds;
    std::vector<std::uint32_t> m_maps;
    std::vector<std::pair<std::uint32_t, int>> m_marks; // (line, entry)
    std::vector<int> m_candidates;
};
