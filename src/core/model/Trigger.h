#pragma once

#include "base/AppSettings.h"
#include "model/SelArray.h"
#include "model/TriggerExtras.h"

#include <string>
#include <vector>

class UserInterface;

// What firing a trigger may reach beyond its own text: the user's sound
// switch, and the interface that plays sounds and shows the parameter error.
struct FireContext {
    UserInterface& ui;
    bool triggerSounds = true;
};

// What one firing reads: a zero-terminated trigger text, the character set
// its words are read in (WordRules.h), and how many bytes at its front
// earlier trigger texts already held. A match whose last word ends within
// that front was there to be seen before and has answered then; it is passed
// over without effect. So a line that arrives in several blocks, and is read
// again from its start with each, answers each of its matches once.
struct TriggerInput {
    const char* text = "";
    CharacterSet charset = CharacterSet::SevenBit;
    std::size_t seen = 0;
};

// Where the wildcards of one match attempt began in the text, and where its
// last word ended. Wildcards past the tenth still match but have no slot.
// (Not named "slots": Qt defines that word as a macro, and the GUI includes
// this header.)
struct TriggerCaptures {
    static constexpr int kSlots = 10;
    const char* wildcardStarts[kSlots] = {};
    int count = 0;
    const char* lastWordEnd = nullptr;
};

// The word steps of matching, shared by a single trigger and the set matcher
// so that both walk the text in exactly the same way. `set` is the text's
// character set; a pattern is read as WordPattern gives it for that set.
//
// The first attempt position: the text after its leading blanks (spaces,
// tabs, line breaks; outside the 7-bit set also the other Unicode spaces).
const char* TriggerFirstStart(const char* text, CharacterSet set);
// One word on from s (delimiters, word, delimiters): where the next attempt
// starts after a failed one.
const char* TriggerNextWord(const char* s, CharacterSet set);
// One match attempt of a zero-terminated pattern at s; the position after the
// matched text, or null when the attempt fails.
const char* TriggerMatchAt(const char* pattern, const char* s, CharacterSet set,
                           TriggerCaptures& captures);

// A word pattern with wildcards, the answer sent when it matches, and a sound.
class CTrigger : public CSelectable {
public:
    static const ClassRecord classCTrigger;
    const ClassRecord& GetRuntimeClass() const override { return classCTrigger; }

    CTrigger() = default;
    CTrigger(std::string pattern, std::string response, std::string soundFile = {})
        : CSelectable(std::move(pattern)), m_response(std::move(response)),
          m_soundFile(std::move(soundFile)) {}

    // Looks for the pattern at every word of the text. Every match that does
    // not overlap an earlier one, and was not seen before, plays the sound
    // and answers with the response expanded for it: one command per match,
    // in text order (empty expansions are left out). Empty when nothing is
    // to be sent. With `matches`, where each match lies is appended there
    // (see FireOver).
    std::vector<std::string> Fire(const TriggerInput& input, FireContext& ctx,
                                  std::vector<TriggerLineMatch>* matches = nullptr) const;
    // The same over one whole text, read in the 7-bit set.
    std::vector<std::string> Fire(const char* text, FireContext& ctx) const {
        return Fire(TriggerInput{text}, ctx);
    }

    // The firing loop over the attempt positions that `starts` hands out,
    // with the pattern as WordPattern gives it for the input's set. Fire
    // hands out every word, the set matcher only the positions where the
    // pattern can match at all. `starts` provides:
    //   first(s)  the first position to try at or after s (null: none),
    //   after(s)  the next position after a failed attempt at s,
    //   from(e)   the first position at or after the end e of a match.
    // Positions at the text's terminating zero end the loop too.
    //
    // With `matches`, every match found is also appended there, those in the
    // seen front included (what a line shows depends on all of it), and
    // matching goes on to the end of the text after a match that had to stop
    // the answering; the answers, sounds and messages stay as without it.
    template <class Starts>
    std::vector<std::string> FireOver(const char* pattern, const TriggerInput& input,
                                      Starts&& starts, FireContext& ctx,
                                      std::vector<TriggerLineMatch>* matches = nullptr) const;

    // Where one match lies in the input (from its first word to the end of
    // its last), with the substitution and variable value filled in when
    // the extras ask for them. `start` is the attempt position.
    TriggerLineMatch LineMatch(const TriggerCaptures& captures, const char* start,
                               const TriggerInput& input) const;

    // The effects of one match: plays the sound, then adds the expanded
    // response to answers. False when firing must stop and answer nothing
    // (empty response, invalid parameter).
    bool Answer(const TriggerCaptures& captures, CharacterSet set,
                std::vector<std::string>& answers, FireContext& ctx) const;

    std::unique_ptr<CSelectable> Clone() const override {
        auto copy = std::make_unique<CTrigger>(GetName(), m_response, m_soundFile);
        copy->m_extras = m_extras;
        return copy;
    }
    void Serialize(CArchive& ar) override;

    std::string m_response;
    std::string m_soundFile;
    // Changes what the trigger does beyond its pattern. Through here, so
    // that whoever derives something from the set (the match index, the
    // compiled expressions) sees the change; a new kind of match changes how
    // the pattern is read.
    void SetExtras(TriggerExtras extras) {
        m_extras = std::move(extras);
        NoteRuleChange();
    }

    // Not part of the world list file: kept in the settings file beside it.
    TriggerExtras m_extras;
};

class CTriggerArray : public CSelArray {
public:
    static const ClassRecord classCTriggerArray;
    const ClassRecord& GetRuntimeClass() const override { return classCTriggerArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CTrigger::classCTrigger; }
    std::unique_ptr<CSelectable> Clone() const override { return deepCopy<CTriggerArray>(); }
    CTrigger* GetTrigger(int index) const { return static_cast<CTrigger*>(GetAt(index)); }
};

template <class Starts>
std::vector<std::string> CTrigger::FireOver(const char* pattern, const TriggerInput& input,
                                            Starts&& starts, FireContext& ctx,
                                            std::vector<TriggerLineMatch>* matches) const {
    // A pattern that begins with a zero byte (only a damaged file can hold
    // one) is empty to the attempt, which would then succeed at s without
    // moving on, forever.
    if (*pattern == 0)
        return {};
    std::vector<std::string> answers;
    bool answering = true;
    const char* seenEnd = input.text + input.seen;
    const char* s = starts.first(TriggerFirstStart(input.text, input.charset));
    while (s && *s) {
        TriggerCaptures captures;
        const char* end = TriggerMatchAt(pattern, s, input.charset, captures);
        if (!end) {
            s = starts.after(s);
            continue;
        }
        // A last word that ends inside the seen front stood there, whole, in
        // an earlier trigger text, which fired this match then. A word that
        // ran up to the end of that text may go on now; then it ends later
        // and the match is a new one.
        if (matches)
            matches->push_back(LineMatch(captures, s, input));
        if (answering && captures.lastWordEnd > seenEnd &&
            !Answer(captures, input.charset, answers, ctx)) {
            if (!matches)
                return {};
            answers.clear();
            answering = false;
        }
        s = starts.from(end);
    }
    return answers;
}
