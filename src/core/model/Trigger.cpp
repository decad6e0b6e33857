#include "model/Trigger.h"

#include "model/WordRules.h"
#include "persistence/Archive.h"
#include "persistence/File.h"
#include "base/UserInterface.h"

#include <algorithm>
#include <cstdlib>

const ClassRecord CTrigger::classCTrigger = {
    "CTrigger", 2, true, [] { return std::shared_ptr<CObject>(new CTrigger); },
    &CSelectable::classCSelectable};

const ClassRecord CTriggerArray::classCTriggerArray = {
    "CTriggerArray", 1, true, [] { return std::shared_ptr<CObject>(new CTriggerArray); },
    &CSelArray::classCSelArray};

namespace {

inline const char* nextWord(const char* p, CharacterSet set) {
    return SkipDelimiters(SkipWord(SkipDelimiters(p, set), set), set);
}

// Word equality of the pattern word at q (read in the pattern's set) and the
// text word at p: both positions first pass their delimiters. Where the word
// of the text ends is kept for the caller.
bool wordsEqual(const char* q, const char* p, CharacterSet set, const char*& textWordEnd) {
    const CharacterSet patternSet = PatternSet(set);
    q = SkipDelimiters(q, patternSet);
    p = SkipDelimiters(p, set);
    for (;;) {
        const auto x = static_cast<unsigned char>(*q);
        const auto y = static_cast<unsigned char>(*p);
        // The end of either text reads as a delimiter.
        if (IsNarrowByte(x, patternSet) && IsNarrowByte(y, set)) {
            const bool patternEnds = x == 0 || IsAsciiDelimiter(x);
            const bool textEnds = y == 0 || IsAsciiDelimiter(y);
            if (patternEnds || textEnds) {
                textWordEnd = p;
                return patternEnds && textEnds;
            }
            if (NarrowKey(x) != NarrowKey(y))
                return false;
            ++q;
            ++p;
            continue;
        }
        const WordChar a = x ? ReadWordChar(q, patternSet) : WordChar{0, true, 0};
        const WordChar b = y ? ReadWordChar(p, set) : WordChar{0, true, 0};
        if (a.delimiter || b.delimiter) {
            textWordEnd = p;
            return a.delimiter && b.delimiter;
        }
        if (a.key != b.key)
            return false;
        q += a.length;
        p += b.length;
    }
}

bool isBlank(const char* p, CharacterSet set) {
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        return true;
    // Outside the 7-bit set the other spaces too: a no-break space, or the
    // ideographic space that indents a line of Chinese or Japanese.
    if (set == CharacterSet::SevenBit || static_cast<unsigned char>(*p) < 0x80)
        return false;
    return IsSpaceSeparator(ReadWideWordChar(p, set).key);
}

} // namespace

const char* TriggerFirstStart(const char* text, CharacterSet set) {
    // Line breaks are passed too: an attempt that starts on one fails at
    // once, and moving on from there would pass over the word after it, so a
    // block that begins with the end of the previous line would never match
    // its first word.
    while (isBlank(text, set))
        text += ReadWordChar(text, set).length;
    return text;
}

const char* TriggerNextWord(const char* s, CharacterSet set) { return nextWord(s, set); }

const char* TriggerMatchAt(const char* pattern, const char* s, CharacterSet set,
                           TriggerCaptures& captures) {
    const CharacterSet patternSet = PatternSet(set);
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
            captures.lastWordEnd = SkipWord(SkipDelimiters(p, set), set);
            p = SkipDelimiters(captures.lastWordEnd, set);
            q = SkipDelimiters(q, patternSet);
            if (*q)
                q = SkipDelimiters(SkipWord(q, patternSet), patternSet);
        } else if (wordsEqual(q, p, set, captures.lastWordEnd)) {
            q = nextWord(q, patternSet);
            p = SkipDelimiters(captures.lastWordEnd, set);
        } else {
            return nullptr;
        }
    }
    return p;
}

namespace {

// Every word of the text is an attempt position.
struct EveryWord {
    CharacterSet set;
    const char* first(const char* s) const { return s; }
    const char* after(const char* s) const { return nextWord(s, set); }
    const char* from(const char* end) const { return end; }
};

} // namespace

std::vector<std::string> CTrigger::Fire(const TriggerInput& input, FireContext& ctx,
                                        std::vector<TriggerLineMatch>* matches) const {
    const std::string pattern = WordPattern(GetName(), input.charset);
    return FireOver(pattern.c_str(), input, EveryWord{input.charset}, ctx, matches);
}

bool CTrigger::Answer(const TriggerCaptures& captures, CharacterSet set,
                      std::vector<std::string>& answers, FireContext& ctx) const {
    if (ctx.triggerSounds && !m_soundFile.empty() && FileExists(m_soundFile))
        ctx.ui.playSound(m_soundFile);
    if (m_response.empty())
        return false;
    std::string answer;
    const char* r = m_response.c_str();
    while (*r) {
        if (*r != '%') {
            answer += *r++;
            continue;
        }
        long n = std::strtol(r + 1, nullptr, 10); // atoi rules, saturating
        if (n < 1 || n > 9 || n > captures.count) {
            ctx.ui.message("Invalid paramater (%) specified in trigger :" + GetName());
            return false;
        }
        // The captured word ends before the first delimiter of the text's
        // set, so a closing quote or full stop stays out of it.
        const char* w = captures.wildcardStarts[n - 1];
        answer.append(w, SkipWord(w, set));
        // Past the % and exactly one more byte, whatever the number's width.
        ++r;
        if (*r)
            ++r;
    }
    if (!answer.empty())
        answers.push_back(std::move(answer));
    return true;
}

namespace {

// A substitution or variable value filled in from a match: %1 to %9 are
// the captured words; any other % stays as it is, since unlike an answer
// nothing is refused for it.
std::string Expand(const std::string& text, const TriggerCaptures& captures, CharacterSet set) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int n = i + 1 < text.size() ? text[i + 1] - '0' : 0;
        if (c == '%' && n >= 1 && n <= 9 && n <= captures.count &&
            n <= TriggerCaptures::kSlots) {
            const char* w = captures.wildcardStarts[n - 1];
            out.append(w, SkipWord(w, set));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

TriggerLineMatch CTrigger::LineMatch(const TriggerCaptures& captures, const char* start,
                                     const TriggerInput& input) const {
    TriggerLineMatch match;
    match.trigger = this;
    const char* begin = SkipDelimiters(start, input.charset);
    const char* end = std::max(begin, captures.lastWordEnd ? captures.lastWordEnd : begin);
    match.begin = static_cast<std::size_t>(begin - input.text);
    match.end = static_cast<std::size_t>(end - input.text);
    if (m_extras.substitute)
        match.substitution = Expand(m_extras.substitution, captures, input.charset);
    if (!m_extras.setVariable.empty())
        match.variableValue = Expand(m_extras.variableValue, captures, input.charset);
    return match;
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
