#pragma once

#include "model/SelArray.h"

#include <string>

class UserInterface;

// What firing a trigger may reach beyond its own text: the user's sound
// switch, and the interface that plays sounds and shows the parameter error.
struct FireContext {
    UserInterface& ui;
    bool triggerSounds = true;
};

// Where the wildcards of one match attempt began in the text. Wildcards past
// the tenth still match but have no slot. (Not named "slots": Qt defines that
// word as a macro, and the GUI includes this header.)
struct TriggerCaptures {
    static constexpr int kSlots = 10;
    const char* wildcardStarts[kSlots] = {};
    int count = 0;
};

// The word steps of matching, shared by a single trigger and the set matcher
// so that both walk the text in exactly the same way.
//
// The delimiter set that separates words of patterns and texts.
bool IsTriggerDelimiter(unsigned char c);
// The first attempt position: the text after its leading spaces, tabs and
// line breaks.
const char* TriggerFirstStart(const char* text);
// One word on from s (delimiters, word, delimiters): where the next attempt
// starts after a failed one.
const char* TriggerNextWord(const char* s);
// One match attempt of a zero-terminated pattern at s; the position after the
// matched text, or null when the attempt fails.
const char* TriggerMatchAt(const char* pattern, const char* s, TriggerCaptures& captures);

// A word pattern with wildcards, the answer sent when it matches, and a sound.
class CTrigger : public CSelectable {
public:
    static const ClassRecord classCTrigger;
    const ClassRecord& GetRuntimeClass() const override { return classCTrigger; }

    CTrigger() = default;
    CTrigger(std::string pattern, std::string response, std::string soundFile = {})
        : CSelectable(std::move(pattern)), m_response(std::move(response)),
          m_soundFile(std::move(soundFile)) {}

    // Looks for the pattern at every word of text and returns the answers of
    // all non-overlapping matches joined, or "" when nothing is to be sent.
    std::string Fire(const char* text, FireContext& ctx) const;

    // The firing loop over the attempt positions that `starts` hands out;
    // Fire hands out every word, the set matcher only the positions where
    // the pattern can match at all. `starts` provides:
    //   first(s)  the first position to try at or after s (null: none),
    //   after(s)  the next position after a failed attempt at s,
    //   from(e)   the first position at or after the end e of a match.
    // Positions at the text's terminating zero end the loop too.
    template <class Starts>
    std::string FireOver(const char* text, Starts&& starts, FireContext& ctx) const;

    // The effects of one match: plays the sound, then appends the expanded
    // response to answer. False when firing must stop and answer "" (empty
    // response, invalid parameter).
    bool Answer(const TriggerCaptures& captures, std::string& answer, FireContext& ctx) const;

    std::unique_ptr<CSelectable> Clone() const override {
        return std::make_unique<CTrigger>(m_name, m_response, m_soundFile);
    }
    void Serialize(CArchive& ar) override;

    std::string m_response;
    std::string m_soundFile;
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
std::string CTrigger::FireOver(const char* text, Starts&& starts, FireContext& ctx) const {
    // c_str, not empty(): a pattern that begins with a zero byte (only a
    // damaged file can hold one) is empty to the attempt, which would then
    // succeed at s without moving on, forever.
    const char* pattern = m_name.c_str();
    if (*pattern == 0)
        return {};
    std::string answer;
    const char* s = starts.first(TriggerFirstStart(text));
    while (s && *s) {
        TriggerCaptures captures;
        const char* end = TriggerMatchAt(pattern, s, captures);
        if (!end) {
            s = starts.after(s);
            continue;
        }
        if (!Answer(captures, answer, ctx))
            return {};
        s = starts.from(end);
    }
    return answer;
}
