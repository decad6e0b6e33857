#include "model/Trigger.h"

#include "persistence/Archive.h"
#include "persistence/File.h"
#include "base/UserInterface.h"

#include <array>
#include <cstdlib>

const ClassRecord CTrigger::classCTrigger = {
    "CTrigger", 2, true, [] { return std::shared_ptr<CObject>(new CTrigger); },
    &CSelectable::classCSelectable};

const ClassRecord CTriggerArray::classCTriggerArray = {
    "CTriggerArray", 1, true, [] { return std::shared_ptr<CObject>(new CTriggerArray); },
    &CSelArray::classCSelArray};

namespace {

constexpr std::array<bool, 256> makeDelimiters() {
    std::array<bool, 256> d{};
    for (unsigned char c : {'?', '!', '`', '\r', '\n', ' ', '\t', '.', ',', ';', ':', '\'', '"'})
        d[c] = true;
    return d;
}
constexpr std::array<bool, 256> kDelimiters = makeDelimiters();

inline bool isDelim(const char* p) { return kDelimiters[static_cast<unsigned char>(*p)]; }

inline const char* skipDelimiters(const char* p) {
    while (*p && isDelim(p))
        ++p;
    return p;
}

inline const char* skipWord(const char* p) {
    while (*p && !isDelim(p))
        ++p;
    return p;
}

inline const char* nextWord(const char* p) { return skipDelimiters(skipWord(skipDelimiters(p))); }

bool wordsEqual(const char* q, const char* p) {
    q = skipDelimiters(q);
    p = skipDelimiters(p);
    while (*q && *p && !isDelim(q) && !isDelim(p)) {
        if (AsciiUpper(*q) != AsciiUpper(*p))
            return false;
        ++q;
        ++p;
    }
    return (*q == 0 || isDelim(q)) && (*p == 0 || isDelim(p));
}

} // namespace

bool IsTriggerDelimiter(unsigned char c) { return kDelimiters[c]; }

const char* TriggerFirstStart(const char* text) {
    // Line breaks are passed too: an attempt that starts on one fails at
    // once, and moving on from there would pass over the word after it, so a
    // block that begins with the end of the previous line would never match
    // its first word.
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return text;
}

const char* TriggerNextWord(const char* s) { return nextWord(s); }

const char* TriggerMatchAt(const char* pattern, const char* s, TriggerCaptures& captures) {
    const char* p = s;
    const char* q = pattern;
    captures.count = 0;
    while (*q) {
        if (*p == 0 || *p == '\r' || *p == '\n')
            return nullptr;
        if (*q == '*') {
            if (captures.count < TriggerCaptures::kSlots)
                captures.wildcardStarts[captures.count] = p;
            ++captures.count;
            p = nextWord(p);
            q = skipDelimiters(q);
            if (*q)
                q = skipDelimiters(skipWord(q));
        } else if (wordsEqual(q, p)) {
            q = nextWord(q);
            p = nextWord(p);
        } else {
            return nullptr;
        }
    }
    return p;
}

namespace {

// Every word of the text is an attempt position.
struct EveryWord {
    const char* first(const char* s) const { return s; }
    const char* after(const char* s) const { return nextWord(s); }
    const char* from(const char* end) const { return end; }
};

} // namespace

std::string CTrigger::Fire(const char* text, FireContext& ctx) const {
    return FireOver(text, EveryWord{}, ctx);
}

bool CTrigger::Answer(const TriggerCaptures& captures, std::string& answer,
                      FireContext& ctx) const {
    if (ctx.triggerSounds && !m_soundFile.empty() && FileExists(m_soundFile))
        ctx.ui.playSound(m_soundFile);
    if (m_response.empty())
        return false;
    const char* r = m_response.c_str();
    while (*r) {
        if (*r != '%') {
            answer += *r++;
            continue;
        }
        long n = std::strtol(r + 1, nullptr, 10); // atoi rules, saturating
        if (n < 1 || n > 9 || n > captures.count) {
            ctx.ui.message("Invalid paramater (%) specified in trigger :" + m_name);
            return false;
        }
        const char* w = captures.wildcardStarts[n - 1];
        const char* wend = w;
        while (*wend && !isDelim(wend))
            ++wend;
        answer.append(w, wend);
        // Past the % and exactly one more byte, whatever the number's width.
        ++r;
        if (*r)
            ++r;
    }
    return true;
}

void CTrigger::Serialize(CArchive& ar) {
    CSelectable::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(m_response);
        ar.WriteString(m_soundFile);
    } else {
        (void)ar.GetObjectSchema(); // schemas 1 and 2 share one layout
        m_response = ar.ReadString();
        m_soundFile = ar.ReadString();
    }
}
