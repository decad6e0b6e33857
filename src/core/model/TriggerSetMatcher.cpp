#include "model/TriggerSetMatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Byte classes for the word scan: the terminating zero ends both loops.
enum : std::uint8_t { kWordByte = 0, kDelimiterByte = 1, kEndByte = 2 };

std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 1; c < 256; ++c)
        classes[c] = IsTriggerDelimiter(static_cast<unsigned char>(c)) ? kDelimiterByte : kWordByte;
    classes[0] = kEndByte;
    return classes;
}
const std::array<std::uint8_t, 256> kClasses = makeClasses();

inline std::uint8_t classOf(const char* p) {
    return kClasses[static_cast<unsigned char>(*p)];
}

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;

inline std::uint64_t hashStep(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(AsciiUpper(c))) * kHashPrime;
}

std::uint64_t hashWord(std::string_view word) {
    std::uint64_t h = kHashBasis;
    for (char c : word)
        h = hashStep(h, c);
    return h;
}

// One word of a pattern as the attempt walks it: a wildcard, or a literal
// compared without case. Only a pattern made of delimiters alone yields an
// empty literal (it compares equal to the end of a text).
struct PatternWord {
    bool wildcard;
    std::string_view word;
};

// Mirrors the pattern steps of TriggerMatchAt: a `*` in the place the walk
// stands on starts a wildcard (letters joined to it belong to it); anything
// else is the literal word after the delimiters there. Only the first word
// can be preceded by delimiters, so " *x" is the literal "*x".
std::vector<PatternWord> splitPattern(const char* q) {
    auto skip = [](const char* p, std::uint8_t cls) {
        while (classOf(p) == cls)
            ++p;
        return p;
    };
    std::vector<PatternWord> words;
    while (*q) {
        if (*q == '*') {
            const char* end = skip(q, kWordByte);
            words.push_back({true, std::string_view(q, static_cast<std::size_t>(end - q))});
            q = skip(end, kDelimiterByte);
        } else {
            const char* begin = skip(q, kDelimiterByte);
            const char* end = skip(begin, kWordByte);
            words.push_back(
                {false, std::string_view(begin, static_cast<std::size_t>(end - begin))});
            q = skip(end, kDelimiterByte);
        }
    }
    return words;
}

std::string upper(std::string_view word) {
    std::string u(word);
    for (char& c : u)
        c = AsciiUpper(c);
    return u;
}

// Hands out a trigger's candidate starts (ascending) to CTrigger::FireOver.
// Positions between candidates are skipped: the anchor word is not where an
// attempt there would need it, so the attempt would fail.
template <class It>
struct CandidateStarts {
    It next;
    It end;
    const char* atOrAfter(const char* s) {
        while (next != end && next->start < s)
            ++next;
        return next != end ? next->start : nullptr;
    }
    const char* first(const char* s) { return atOrAfter(s); }
    const char* after(const char* s) { return atOrAfter(s + 1); }
    const char* from(const char* matchEnd) { return atOrAfter(matchEnd); }
};

} // namespace

void TriggerSetMatcher::Rebuild(const CTriggerArray& set) {
    m_rules.clear();
    m_fullScan.clear();
    m_slots.clear();
    m_words.clear();
    m_hits.clear();
    m_minWord = m_maxWord = 0;

    const int count = set.GetCount();
    m_rules.resize(static_cast<std::size_t>(count));
    std::vector<std::vector<PatternWord>> split(static_cast<std::size_t>(count));
    // How many patterns use each literal word: a word many patterns share is
    // likely common in texts too, so it makes a poor anchor.
    std::unordered_map<std::string, int> uses;
    for (int i = 0; i < count; ++i) {
        Rule& rule = m_rules[static_cast<std::size_t>(i)];
        rule.item = set.m_items[static_cast<std::size_t>(i)];
        rule.trigger = dynamic_cast<const CTrigger*>(rule.item.get());
        if (!rule.trigger)
            continue;
        rule.pattern = rule.trigger->m_name;
        const char* pattern = rule.pattern.c_str();
        if (*pattern == 0)
            continue; // never fires
        auto& words = split[static_cast<std::size_t>(i)];
        words = splitPattern(pattern);
        // A pattern of delimiters alone has only an empty literal, which
        // matches nothing but the end of a text: no word to index.
        bool indexable = false;
        for (const PatternWord& w : words)
            if (!w.wildcard && !w.word.empty())
                indexable = true;
        rule.kind = indexable ? Kind::Indexed : Kind::FullScan;
        if (!indexable) {
            m_fullScan.push_back(i);
            continue;
        }
        for (const PatternWord& w : words)
            if (!w.wildcard)
                ++uses[upper(w.word)];
    }

    // Group the anchors by word, keeping set order within a word.
    std::unordered_map<std::string, std::vector<Hit>> byWord;
    std::vector<std::string> order; // first-seen order keeps the build deterministic
    for (int i = 0; i < count; ++i) {
        if (m_rules[static_cast<std::size_t>(i)].kind != Kind::Indexed)
            continue;
        const auto& words = split[static_cast<std::size_t>(i)];
        int best = -1;
        int bestUses = 0;
        std::string bestWord;
        for (int k = 0; k < static_cast<int>(words.size()); ++k) {
            const PatternWord& w = words[static_cast<std::size_t>(k)];
            if (w.wildcard)
                continue;
            std::string u = upper(w.word);
            int n = uses[u];
            if (best < 0 || n < bestUses || (n == bestUses && u.size() > bestWord.size())) {
                best = k;
                bestUses = n;
                bestWord = std::move(u);
            }
        }
        auto [it, inserted] = byWord.try_emplace(bestWord);
        if (inserted)
            order.push_back(bestWord);
        it->second.push_back({i, best});
    }
    if (order.empty())
        return;

    std::size_t capacity = 16;
    while (capacity < order.size() * 2)
        capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_minWord = SIZE_MAX;
    for (const std::string& word : order) {
        const auto& hits = byWord[word];
        Slot slot;
        slot.hash = hashWord(word);
        slot.wordBegin = static_cast<std::uint32_t>(m_words.size());
        slot.wordLength = static_cast<std::uint32_t>(word.size());
        slot.hitBegin = static_cast<std::uint32_t>(m_hits.size());
        m_words += word;
        m_hits.insert(m_hits.end(), hits.begin(), hits.end());
        slot.hitEnd = static_cast<std::uint32_t>(m_hits.size());
        std::size_t at = slot.hash & (capacity - 1);
        while (m_slots[at].wordLength != 0)
            at = (at + 1) & (capacity - 1);
        m_slots[at] = slot;
        m_minWord = std::min(m_minWord, word.size());
        m_maxWord = std::max(m_maxWord, word.size());
    }
}

bool TriggerSetMatcher::IsCurrent(const CTriggerArray& set) const {
    if (set.GetCount() != static_cast<int>(m_rules.size()))
        return false;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const Rule& rule = m_rules[i];
        if (set.m_items[i].get() != rule.item.get())
            return false;
        if (rule.trigger && rule.trigger->m_name != rule.pattern)
            return false;
    }
    return true;
}

const TriggerSetMatcher::Slot* TriggerSetMatcher::lookup(std::uint64_t hash, const char* word,
                                                         std::size_t length) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.wordLength == 0)
            return nullptr;
        if (slot.hash != hash || slot.wordLength != length)
            continue;
        const char* anchor = m_words.data() + slot.wordBegin;
        std::size_t k = 0;
        while (k < length && AsciiUpper(word[k]) == anchor[k])
            ++k;
        if (k == length)
            return &slot;
    }
}

// Attempt positions run: the first start (after leading spaces, tabs and
// line breaks), then each word after the first. Numbering them 0, 1, 2 … the
// attempt at i compares the pattern's k-th word with the text's word i + k,
// because every step of an attempt passes exactly one word. The first start
// may stand on a delimiter (never a line break); its attempt still compares
// text word 0, as literal words skip leading delimiters.
void TriggerSetMatcher::collectCandidates(const char* text, Scratch& scratch) const {
    scratch.wordStarts.clear();
    scratch.candidates.clear();
    if (m_slots.empty())
        return;
    const char* firstStart = TriggerFirstStart(text);
    const char* p = firstStart;
    for (;;) {
        while (classOf(p) == kDelimiterByte)
            ++p;
        if (*p == 0)
            break;
        const char* word = p;
        std::uint64_t h = kHashBasis;
        while (classOf(p) == kWordByte)
            h = hashStep(h, *p++);
        const int j = static_cast<int>(scratch.wordStarts.size());
        scratch.wordStarts.push_back(word);
        const auto length = static_cast<std::size_t>(p - word);
        if (length < m_minWord || length > m_maxWord)
            continue;
        const Slot* slot = lookup(h, word, length);
        if (!slot)
            continue;
        for (std::uint32_t n = slot->hitBegin; n < slot->hitEnd; ++n) {
            const Hit& hit = m_hits[n];
            const int i = j - hit.offset;
            if (i < 0)
                continue;
            const char* start =
                i == 0 ? firstStart : scratch.wordStarts[static_cast<std::size_t>(i)];
            scratch.candidates.push_back({hit.trigger, start});
        }
    }
    std::sort(scratch.candidates.begin(), scratch.candidates.end());
}

std::vector<TriggerSetMatcher::Fired> TriggerSetMatcher::Fire(const char* text, FireContext& ctx) {
    // A message box run from inside this call may feed more text in; that
    // nested call gets scratch space of its own.
    Scratch nested;
    Scratch& scratch = m_busy ? nested : m_scratch;
    struct BusyGuard {
        bool& busy;
        bool was;
        ~BusyGuard() { busy = was; }
    } guard{m_busy, m_busy};
    m_busy = true;

    collectCandidates(text, scratch);

    // Candidates are grouped by trigger in set order; merge them with the
    // full-scan triggers so that every effect comes out in set order.
    std::vector<Fired> fired;
    auto candidate = scratch.candidates.begin();
    const auto candidatesEnd = scratch.candidates.end();
    auto scan = m_fullScan.begin();
    for (;;) {
        const int nextIndexed = candidate != candidatesEnd ? candidate->trigger : INT32_MAX;
        const int nextScan = scan != m_fullScan.end() ? *scan : INT32_MAX;
        if (nextIndexed == INT32_MAX && nextScan == INT32_MAX)
            break;
        std::string answer;
        int index;
        if (nextScan < nextIndexed) {
            index = nextScan;
            ++scan;
            answer = m_rules[static_cast<std::size_t>(index)].trigger->Fire(text, ctx);
        } else {
            index = nextIndexed;
            auto own = candidate;
            while (candidate != candidatesEnd && candidate->trigger == index)
                ++candidate;
            CandidateStarts<decltype(own)> cursor{own, candidate};
            answer = m_rules[static_cast<std::size_t>(index)].trigger->FireOver(text, cursor, ctx);
        }
        if (!answer.empty())
            fired.push_back({index, std::move(answer)});
    }
    return fired;
}
