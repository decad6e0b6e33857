#include "model/TriggerSetMatcher.h"

#include "model/WordRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Byte classes for the word scan: the terminating zero ends both loops. A
// byte of 0x80 or above outside the 7-bit set starts a character that the
// word rules read (it may separate words or belong to one).
enum : std::uint8_t { kWordByte = 0, kDelimiterByte = 1, kEndByte = 2, kWideByte = 3 };

std::array<std::uint8_t, 256> makeClasses(bool sevenBit) {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 1; c < 256; ++c) {
        if (c >= 0x80 && !sevenBit)
            classes[c] = kWideByte;
        else
            classes[c] = IsAsciiDelimiter(static_cast<unsigned char>(c)) ? kDelimiterByte : kWordByte;
    }
    classes[0] = kEndByte;
    return classes;
}
const std::array<std::uint8_t, 256> kSevenBitClasses = makeClasses(true);
const std::array<std::uint8_t, 256> kWideClasses = makeClasses(false);

inline unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;

inline std::uint64_t hashStep(std::uint64_t h, char32_t key) { return (h ^ key) * kHashPrime; }

inline std::uint64_t LengthBit(std::size_t length) {
    return std::uint64_t{1} << std::min<std::size_t>(length, 63);
}

std::uint64_t hashKeys(std::u32string_view keys) {
    std::uint64_t h = kHashBasis;
    for (char32_t k : keys)
        h = hashStep(h, k);
    return h;
}

// One word of a pattern as the attempt walks it: a wildcard, or a literal
// compared by its keys. Only a pattern made of delimiters alone yields an
// empty literal (it compares equal to the end of a text).
struct PatternWord {
    bool wildcard;
    std::string_view word;
};

// Mirrors the pattern steps of TriggerMatchAt: a `*` in the place the walk
// stands on starts a wildcard (letters joined to it belong to it); anything
// else is the literal word after the delimiters there. Only the first word
// can be preceded by delimiters, so " *x" is the literal "*x".
std::vector<PatternWord> splitPattern(const char* q, CharacterSet set) {
    std::vector<PatternWord> words;
    while (*q) {
        if (*q == '*') {
            const char* end = SkipWord(q, set);
            words.push_back({true, std::string_view(q, static_cast<std::size_t>(end - q))});
            q = SkipDelimiters(end, set);
        } else {
            const char* begin = SkipDelimiters(q, set);
            const char* end = SkipWord(begin, set);
            words.push_back(
                {false, std::string_view(begin, static_cast<std::size_t>(end - begin))});
            q = SkipDelimiters(end, set);
        }
    }
    return words;
}

// Appends the keys of a pattern word to `arena`; the word lies within its
// zero-terminated pattern.
void appendKeys(std::u32string& arena, std::string_view word, CharacterSet set) {
    for (const char* p = word.data(); p < word.data() + word.size();) {
        const WordChar c = ReadWordChar(p, set);
        arena += c.key;
        p += c.length;
    }
}

// The distinct literal words of a set's patterns while the index is built,
// each kept once as a stretch of one key arena: ten thousand patterns make
// tens of thousands of words, and a node and a string apiece for each would
// cost more than the rest of the build.
class WordTable {
public:
    struct Word {
        std::uint64_t hash;
        std::uint32_t begin, length; // in the arena
        int uses = 0;                // literal places in all patterns
        int group = -1;              // as an anchor: its place in first-seen order
    };

    explicit WordTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.assign(capacity, -1);
    }

    std::u32string& Arena() { return m_arena; }

    // The word made of the arena's keys from `begin` to its end: an earlier
    // copy is found and the new keys dropped, or the keys stay as a new word.
    int Intern(std::size_t begin) {
        const std::u32string_view keys = std::u32string_view(m_arena).substr(begin);
        const std::uint64_t h = hashKeys(keys);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = h & mask;
        for (; m_slots[at] >= 0; at = (at + 1) & mask) {
            const Word& w = m_words[static_cast<std::size_t>(m_slots[at])];
            if (w.hash == h && Keys(w) == keys) {
                m_arena.resize(begin);
                return m_slots[at];
            }
        }
        const int id = static_cast<int>(m_words.size());
        m_words.push_back({h, static_cast<std::uint32_t>(begin),
                           static_cast<std::uint32_t>(keys.size())});
        m_slots[at] = id;
        if (m_words.size() * 2 > m_slots.size())
            Grow();
        return id;
    }

    Word& operator[](int id) { return m_words[static_cast<std::size_t>(id)]; }
    std::u32string_view Keys(const Word& w) const {
        return std::u32string_view(m_arena).substr(w.begin, w.length);
    }

private:
    void Grow() {
        m_slots.assign(m_slots.size() * 2, -1);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t id = 0; id < m_words.size(); ++id) {
            std::size_t at = m_words[id].hash & mask;
            while (m_slots[at] >= 0)
                at = (at + 1) & mask;
            m_slots[at] = static_cast<int>(id);
        }
    }

    std::u32string m_arena;
    std::vector<Word> m_words;
    std::vector<int> m_slots; // word ids; -1 free
};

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

// Every word of the text is an attempt position (the triggers that have no
// word to index).
struct EveryWord {
    CharacterSet set;
    const char* first(const char* s) const { return s; }
    const char* after(const char* s) const { return TriggerNextWord(s, set); }
    const char* from(const char* matchEnd) const { return matchEnd; }
};

} // namespace

void TriggerSetMatcher::Rebuild(const CTriggerArray& set, CharacterSet charset) {
    m_rules.clear();
    m_fullScan.clear();
    m_slots.clear();
    m_words.clear();
    m_hits.clear();
    m_minWord = m_maxWord = 0;
    m_lengthsByFirst.fill(0);
    m_charset = charset;
    m_builtFrom = &set;
    m_builtAt = CSelectable::RuleRevision();
    const CharacterSet patternSet = PatternSet(charset);

    const int count = set.GetCount();
    m_rules.resize(static_cast<std::size_t>(count));
    // Each pattern's literal words, as word ids with their place in the
    // pattern; pattern i has those from literalBegin[i] to literalBegin[i + 1].
    struct Literal {
        int word;
        int place;
    };
    std::vector<Literal> literals;
    std::vector<std::size_t> literalBegin(static_cast<std::size_t>(count) + 1, 0);
    // How many patterns use each literal word: a word many patterns share is
    // likely common in texts too, so it makes a poor anchor.
    WordTable table(static_cast<std::size_t>(count) * 2);
    std::vector<PatternWord> words;
    for (int i = 0; i < count; ++i) {
        literalBegin[static_cast<std::size_t>(i)] = literals.size();
        Rule& rule = m_rules[static_cast<std::size_t>(i)];
        rule.item = set.Items()[static_cast<std::size_t>(i)];
        rule.trigger = dynamic_cast<const CTrigger*>(rule.item.get());
        if (!rule.trigger)
            continue;
        rule.name = rule.trigger->GetName();
        // Regular expressions have matchers of their own.
        if (rule.trigger->m_extras.kind != TriggerMatchKind::Words)
            continue;
        rule.pattern = WordPattern(rule.name, charset);
        const char* pattern = rule.pattern.c_str();
        if (*pattern == 0)
            continue; // never fires
        words = splitPattern(pattern, patternSet);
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
        for (int k = 0; k < static_cast<int>(words.size()); ++k) {
            const PatternWord& w = words[static_cast<std::size_t>(k)];
            if (w.wildcard)
                continue;
            const std::size_t begin = table.Arena().size();
            appendKeys(table.Arena(), w.word, patternSet);
            const int id = table.Intern(begin);
            ++table[id].uses;
            literals.push_back({id, k});
        }
    }
    literalBegin[static_cast<std::size_t>(count)] = literals.size();

    // Group the anchors by word, keeping set order within a word; the groups
    // stand in the order their words were first chosen, which keeps the
    // build deterministic.
    std::vector<int> groupWord;               // group -> word id
    std::vector<std::pair<int, Hit>> grouped; // (group, hit), in set order
    for (int i = 0; i < count; ++i) {
        if (m_rules[static_cast<std::size_t>(i)].kind != Kind::Indexed)
            continue;
        int best = -1;
        int bestPlace = 0;
        for (std::size_t n = literalBegin[static_cast<std::size_t>(i)];
             n < literalBegin[static_cast<std::size_t>(i) + 1]; ++n) {
            const Literal& l = literals[n];
            if (best < 0) {
                best = l.word;
                bestPlace = l.place;
                continue;
            }
            const int uses = table[l.word].uses;
            const int bestUses = table[best].uses;
            if (uses < bestUses || (uses == bestUses && table[l.word].length > table[best].length)) {
                best = l.word;
                bestPlace = l.place;
            }
        }
        WordTable::Word& anchor = table[best];
        if (anchor.group < 0) {
            anchor.group = static_cast<int>(groupWord.size());
            groupWord.push_back(best);
        }
        grouped.push_back({anchor.group, Hit{i, bestPlace}});
    }
    if (groupWord.empty())
        return;
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::size_t capacity = 16;
    while (capacity < groupWord.size() * 2)
        capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_hits.reserve(grouped.size());
    m_minWord = SIZE_MAX;
    std::size_t next = 0;
    for (std::size_t g = 0; g < groupWord.size(); ++g) {
        const WordTable::Word& entry = table[groupWord[g]];
        const std::u32string_view word = table.Keys(entry);
        Slot slot;
        slot.hash = entry.hash;
        slot.wordBegin = static_cast<std::uint32_t>(m_words.size());
        slot.wordLength = static_cast<std::uint32_t>(word.size());
        slot.hitBegin = static_cast<std::uint32_t>(m_hits.size());
        m_words += word;
        while (next < grouped.size() && grouped[next].first == static_cast<int>(g))
            m_hits.push_back(grouped[next++].second);
        slot.hitEnd = static_cast<std::uint32_t>(m_hits.size());
        std::size_t at = slot.hash & (capacity - 1);
        while (m_slots[at].wordLength != 0)
            at = (at + 1) & (capacity - 1);
        m_slots[at] = slot;
        m_lengthsByFirst[word.front() & 0xFF] |= LengthBit(word.size());
        m_minWord = std::min(m_minWord, word.size());
        m_maxWord = std::max(m_maxWord, word.size());
    }
}

bool TriggerSetMatcher::IsCurrent(const CTriggerArray& set, CharacterSet charset) const {
    if (charset != m_charset)
        return false;
    // Nothing anywhere has been renamed, added or removed since this set was
    // last found current: it still is.
    const std::uint64_t now = CSelectable::RuleRevision();
    if (&set == m_builtFrom && now == m_builtAt)
        return true;
    if (set.GetCount() != static_cast<int>(m_rules.size()))
        return false;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const Rule& rule = m_rules[i];
        if (set.Items()[i].get() != rule.item.get())
            return false;
        if (rule.trigger && rule.trigger->GetName() != rule.name)
            return false;
    }
    m_builtFrom = &set;
    m_builtAt = now;
    return true;
}

// `length` counts the characters of the text's word, each a key to compare.
const TriggerSetMatcher::Slot* TriggerSetMatcher::lookup(std::uint64_t hash, const char* word,
                                                         std::size_t length) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.wordLength == 0)
            return nullptr;
        if (slot.hash != hash || slot.wordLength != length)
            continue;
        const char32_t* anchor = m_words.data() + slot.wordBegin;
        const char* p = word;
        std::size_t k = 0;
        while (k < length) {
            if (IsNarrowByte(byteAt(p), m_charset)) {
                if (NarrowKey(byteAt(p)) != anchor[k])
                    break;
                ++p;
            } else {
                const WordChar c = ReadWideWordChar(p, m_charset);
                if (c.key != anchor[k])
                    break;
                p += c.length;
            }
            ++k;
        }
        if (k == length)
            return &slot;
    }
}

// Attempt positions run: the first start (after leading blanks), then each
// word after the first. Numbering them 0, 1, 2 … the attempt at i compares
// the pattern's k-th word with the text's word i + k, because every step of
// an attempt passes exactly one word. The first start may stand on a
// delimiter (never a line break); its attempt still compares text word 0, as
// literal words skip leading delimiters.
//
// The scan reads bytes below 0x80 (and every byte in the 7-bit set) from a
// table; only the other characters go through the word rules.
template <bool SevenBit>
void TriggerSetMatcher::collectCandidates(const char* text, Scratch& scratch) const {
    scratch.wordStarts.clear();
    scratch.candidates.clear();
    if (m_slots.empty())
        return;
    const auto& classes = SevenBit ? kSevenBitClasses : kWideClasses;
    const CharacterSet set = m_charset;
    const char* firstStart = TriggerFirstStart(text, set);
    const char* p = firstStart;
    for (;;) {
        for (;;) {
            const std::uint8_t cls = classes[byteAt(p)];
            if (cls == kDelimiterByte) {
                ++p;
                continue;
            }
            if (!SevenBit && cls == kWideByte) {
                const WordChar c = ReadWideWordChar(p, set);
                if (c.delimiter) {
                    p += c.length;
                    continue;
                }
            }
            break;
        }
        if (*p == 0)
            break;
        // The word is measured first and hashed only when an anchor could
        // start with its first character and have its length.
        const char* word = p;
        char32_t first;
        if (SevenBit || classes[byteAt(p)] == kWordByte) {
            first = NarrowKey(byteAt(p));
            ++p;
        } else {
            const WordChar c = ReadWideWordChar(p, set);
            first = c.key;
            p += c.length;
        }
        std::size_t length = 1;
        for (;;) {
            const std::uint8_t cls = classes[byteAt(p)];
            if (cls == kWordByte) {
                ++p;
                ++length;
                continue;
            }
            if (!SevenBit && cls == kWideByte) {
                const WordChar c = ReadWideWordChar(p, set);
                if (!c.delimiter) {
                    p += c.length;
                    ++length;
                    continue;
                }
            }
            break;
        }
        const int j = static_cast<int>(scratch.wordStarts.size());
        scratch.wordStarts.push_back(word);
        if (length < m_minWord || length > m_maxWord ||
            (m_lengthsByFirst[first & 0xFF] & LengthBit(length)) == 0)
            continue;
        std::uint64_t h = kHashBasis;
        for (const char* q = word; q < p;) {
            if (SevenBit || classes[byteAt(q)] == kWordByte) {
                h = hashStep(h, NarrowKey(byteAt(q)));
                ++q;
            } else {
                const WordChar c = ReadWideWordChar(q, set);
                h = hashStep(h, c.key);
                q += c.length;
            }
        }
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

std::vector<TriggerSetMatcher::Fired> TriggerSetMatcher::Fire(const TriggerInput& input,
                                                              FireContext& ctx,
                                                              std::vector<TriggerLineMatch>* matches) {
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

    TriggerInput in = input;
    in.charset = m_charset;
    if (m_charset == CharacterSet::SevenBit)
        collectCandidates<true>(in.text, scratch);
    else
        collectCandidates<false>(in.text, scratch);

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
        std::vector<std::string> answers;
        int index;
        if (nextScan < nextIndexed) {
            index = nextScan;
            ++scan;
            const Rule& rule = m_rules[static_cast<std::size_t>(index)];
            answers = rule.trigger->FireOver(rule.pattern.c_str(), in, EveryWord{in.charset}, ctx,
                                             matches);
        } else {
            index = nextIndexed;
            auto own = candidate;
            while (candidate != candidatesEnd && candidate->trigger == index)
                ++candidate;
            CandidateStarts<decltype(own)> cursor{own, candidate};
            const Rule& rule = m_rules[static_cast<std::size_t>(index)];
            answers = rule.trigger->FireOver(rule.pattern.c_str(), in, cursor, ctx, matches);
        }
        for (std::string& answer : answers)
            fired.push_back({index, std::move(answer)});
    }
    return fired;
}
