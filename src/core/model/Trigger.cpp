#include "model/Trigger.h"

#include "persistence/Archive.h"
#include "persistence/File.h"
#include "shell/UserInterface.h"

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

constexpr int kSlots = 10;

// One match attempt at s. On success returns the position after the matched
// text; captures beyond the ten slots still match but are not recorded.
const char* matchAt(const char* pattern, const char* s, const char* (&slots)[kSlots],
                    int& captured) {
    const char* p = s;
    const char* q = pattern;
    captured = 0;
    while (*q) {
        if (*p == 0 || *p == '\r' || *p == '\n')
            return nullptr;
        if (*q == '*') {
            if (captured < kSlots)
                slots[captured] = p;
            ++captured;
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

} // namespace

bool IsTriggerDelimiter(unsigned char c) { return kDelimiters[c]; }

std::string CTrigger::Fire(const char* text, FireContext& ctx) const {
    if (m_name.empty())
        return {};
    const char* pattern = m_name.c_str();
    const char* s = text;
    while (*s == ' ' || *s == '\t')
        ++s;
    std::string answer;
    while (*s) {
        const char* slots[kSlots] = {};
        int captured = 0;
        const char* end = matchAt(pattern, s, slots, captured);
        if (!end) {
            s = nextWord(s);
            continue;
        }
        s = end;
        if (ctx.triggerSounds && !m_soundFile.empty() && FileExists(m_soundFile))
            ctx.ui.playSound(m_soundFile);
        if (m_response.empty())
            return {};
        const char* r = m_response.c_str();
        while (*r) {
            if (*r != '%') {
                answer += *r++;
                continue;
            }
            long n = std::strtol(r + 1, nullptr, 10); // atoi rules, saturating
            if (n < 1 || n > 9 || n > captured) {
                ctx.ui.message("Invalid paramater (%) specified in trigger :" + m_name);
                return {};
            }
            const char* w = slots[n - 1];
            const char* wend = w;
            while (*wend && !isDelim(wend))
                ++wend;
            answer.append(w, wend);
            // Past the % and exactly one more byte, whatever the number's width.
            ++r;
            if (*r)
                ++r;
        }
    }
    return answer;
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
