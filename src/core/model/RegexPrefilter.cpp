/*
 * Lets a trigger engine skip regular expressions that cannot match. Each pattern's longest
 * required plain text is found, and when it has three or more characters it goes into a Hyperscan
 * literal database searched without case; the rest are listed in m_always, to be tried on every
 * line. scan runs the database over many lines joined in one buffer and, through the mark
 * callback, reports each line and pattern number whose literal appears there. Without Hyperscan,
 * or when Build is told not to use it or compiling fails, every pattern is in m_always.
 */
#include "model/RegexPrefilter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <numeric>

#ifdef TARN_HAVE_HYPERSCAN
#include <hs/hs.h>
#endif

#ifdef TARN_HAVE_HYPERSCAN

namespace {

// A run of text every match of the pattern holds, ASCII only and compared
// without case (so it is found whatever the pattern's case setting); empty
// when none can be told. Only the pattern's top level is read: groups,
// classes, escapes other than escaped punctuation, and optional characters
// end a run; an alternation at the top level means there is none.
std::string requiredLiteral(const std::string& p) {
    // Each "(?" is followed through its run of letters; an x among them, as in "(?ix)" or "(?x:",
    // gives no literal.
    if (p.find("(?") != std::string::npos) {
        // Extended mode would make spaces and # mean something else.
        for (std::size_t at = p.find("(?"); at != std::string::npos; at = p.find("(?", at + 2))
            for (std::size_t k = at + 2; k < p.size() && std::isalpha(static_cast<unsigned char>(p[k])); ++k)
                if (p[k] == 'x')
                    return {};
    }
    std::string best, run;
    // best keeps the longest run seen; each element that is not plain text closes the current run.
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    auto isQuantifier = [&](std::size_t i) {
        if (i >= p.size())
            return false;
        if (p[i] == '?' || p[i] == '*' || p[i] == '+')
            return true;
        return p[i] == '{' && i + 1 < p.size() &&
               (std::isdigit(static_cast<unsigned char>(p[i + 1])) || p[i + 1] == ',');
    };
    // Past a quantifier at i (with its lazy or possessive mark); whether it
    // allows none.
    auto skipQuantifier = [&](std::size_t& i) {
        // A brace form is optional when it starts with 0 or a comma, as in {0,3} or {,2}; {2} and
        // {1,} are not.
        bool optional = p[i] == '?' || p[i] == '*';
        if (p[i] == '{') {
            optional = p[i + 1] == ',' || p[i + 1] == '0';
            const std::size_t close = p.find('}', i);
            i = close == std::string::npos ? p.size() : close + 1;
        } else {
            ++i;
        }
        if (i < p.size() && (p[i] == '?' || p[i] == '+'))
            ++i;
        return optional;
    };
    std::size_t i = 0;
    while (i < p.size()) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '|')
            return {};
        // The group is skipped to its matching ')', stepping over escapes and character classes so
        // that their brackets do not count.
        if (c == '(') {
            const std::size_t open = i;
            int depth = 0;
            for (; i < p.size(); ++i) {
                if (p[i] == '\\') {
                    ++i;
                } else if (p[i] == '[') {
                    ++i;
                    if (i < p.size() && p[i] == '^')
                        ++i;
                    if (i < p.size() && p[i] == ']')
                        ++i;
                    while (i < p.size() && p[i] != ']')
                        i += p[i] == '\\' ? 2 : 1;
                } else if (p[i] == '(') {
                    ++depth;
                } else if (p[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
            // A group of plain alternatives that must be there: every match
            // holds the text they all begin with.
            std::string body = p.substr(open + 1, i - open - 2);
            // A non-capturing marker is dropped; any other "(?" form fails the plain test.
            if (body.rfind("?:", 0) == 0)
                body.erase(0, 2);
            const bool plain =
                !body.empty() && body[0] != '?' &&
                body.find_first_of("\\^$.[](){}?*+") == std::string::npos &&
                std::all_of(body.begin(), body.end(), [](char ch) {
                    return static_cast<unsigned char>(ch) >= 0x20 &&
                           static_cast<unsigned char>(ch) < 0x80;
                });
            // Example: "You see (north|northwest)" gives the prefix "north" and the run "You see
            // north". A quantified group adds nothing, since it may repeat or be absent.
            if (plain && !isQuantifier(i)) {
                std::string common;
                std::size_t from = 0;
                bool first = true;
                // Each '|' starts a new alternative; after the last one from passes the end of
                // body, which ends the loop.
                while (from <= body.size()) {
                    std::size_t bar = body.find('|', from);
                    if (bar == std::string::npos)
                        bar = body.size();
                    const std::string alternative = body.substr(from, bar - from);
                    if (first) {
                        common = alternative;
                        first = false;
                    } else {
                        std::size_t k = 0;
                        // The common prefix is compared without case but keeps the first
                        // alternative's letters; it may shrink to empty.
                        while (k < common.size() && k < alternative.size() &&
                               std::tolower(static_cast<unsigned char>(common[k])) ==
                                   std::tolower(static_cast<unsigned char>(alternative[k])))
                            ++k;
                        common.resize(k);
                    }
                    from = bar + 1;
                }
                run += common;
            }
            // The run ends after the group either way, as what follows its prefix is not fixed.
            endRun();
            if (isQuantifier(i))
                skipQuantifier(i);
            continue;
        }
        // A ']' right after '[' or '[^' is a member, not the end; the class matches one unknown
        // character, so the run ends.
        if (c == '[') {
            ++i;
            if (i < p.size() && p[i] == '^')
                ++i;
            if (i < p.size() && p[i] == ']')
                ++i;
            while (i < p.size() && p[i] != ']')
                i += p[i] == '\\' ? 2 : 1;
            ++i;
            endRun();
            if (isQuantifier(i))
                skipQuantifier(i);
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            const auto e = static_cast<unsigned char>(p[i + 1]);
            if (!std::isalnum(e) && e < 0x80 && e >= 0x20) {
                // Escaped punctuation stands for itself.
                const std::size_t next = i + 2;
                // An escaped character with a quantifier is kept once when it must appear at least
                // once, then the run ends because its repeats are unknown: "\.+" contributes one
                // '.'.
                if (isQuantifier(next)) {
                    std::size_t q = next;
                    if (!skipQuantifier(q))
                        run += static_cast<char>(e);
                    endRun();
                    i = q;
                } else {
                    run += static_cast<char>(e);
                    i = next;
                }
                continue;
            }
            // \Q starts quoted text that this reader does not follow, so reading stops; runs found
            // before it still count.
            if (e == 'Q')
                break;
            i += 2;
            // Escapes that take an argument: skip it.
            if (std::strchr("xopPcgk", e) || std::isdigit(e)) {
                while (i < p.size() && std::isalnum(static_cast<unsigned char>(p[i])))
                    ++i;
                if (i < p.size() && (p[i] == '{' || p[i] == '<' || p[i] == '\'')) {
                    const char close = p[i] == '{' ? '}' : p[i] == '<' ? '>' : '\'';
                    const std::size_t at = p.find(close, i + 1);
                    i = at == std::string::npos ? p.size() : at + 1;
                }
            }
            // Class escapes such as \d or \w, and escapes whose arguments were skipped such as
            // \x41 or \p{L}, all end the run.
            endRun();
            if (isQuantifier(i))
                skipQuantifier(i);
            continue;
        }
        if (c == '.' || c == '^' || c == '$' || c == ')' || c >= 0x80 || c < 0x20 ||
            isQuantifier(i)) {
            // Characters outside ASCII fold in ways the search does not.
            std::size_t length = 1;
            // A lead byte of 0xC0 or above takes its continuation bytes along, so a quantifier
            // after a multi-byte character is seen as applying to all of it.
            while (c >= 0xC0 && i + length < p.size() &&
                   (static_cast<unsigned char>(p[i + length]) & 0xC0) == 0x80)
                ++length;
            i += length;
            endRun();
            if (isQuantifier(i))
                skipQuantifier(i);
            continue;
        }
        // A plain character; a quantifier after it may make it optional.
        ++i;
        // Example: "ab?cd" gives "a", drops the optional b and ends that run, then "cd" becomes
        // best; "ab+c" keeps b once, giving "ab" and then "c".
        if (isQuantifier(i)) {
            if (!skipQuantifier(i))
                run += static_cast<char>(c);
            endRun();
            continue;
        }
        run += static_cast<char>(c);
    }
    endRun();
    return best;
}

// Shorter runs are found in too many lines to be worth the search.
constexpr std::size_t kShortestLiteral = 3;

} // namespace

// Owns the compiled database and its scratch space and frees both; ids turns the database's
// expression numbers, counted from 0, back into positions in the patterns Build was given.
struct RegexPrefilter::Engine {
    hs_database_t* database = nullptr;
    hs_scratch_t* scratch = nullptr;
    std::vector<int> ids; // the database's expression ids -> pattern numbers
    ~Engine() {
        hs_free_scratch(scratch);
        hs_free_database(database);
    }
};

namespace {

// Shared by all callbacks of one scan: lineEnds holds each line's last offset in ascending order,
// and line caches the line of the previous match so that most matches need no search.
struct ScanState {
    const std::vector<std::uint32_t>* lineEnds;
    std::uint32_t line = 0;
    void (*mark)(void*, std::uint32_t, int);
    void* context;
    const std::vector<int>* ids;
    // The last pair marked: a pattern with a wide approximation reports
    // many ends on one line.
    std::uint32_t lastLine = UINT32_MAX;
    unsigned lastId = UINT32_MAX;
};

int onMatch(unsigned id, unsigned long long, unsigned long long to, unsigned, void* ctx) {
    auto& s = *static_cast<ScanState*>(ctx);
    const auto& ends = *s.lineEnds;
    // The last byte of the match; a match may take in its line's '\n'.
    const std::uint64_t last = to > 0 ? to - 1 : 0;
    const std::uint32_t lineStart = s.line == 0 ? 0 : ends[s.line - 1] + 1;
    if (last < lineStart || last > ends[s.line]) {
        const auto it = std::lower_bound(ends.begin(), ends.end(), last);
        // A match ending past the last line's end belongs to no line and is ignored.
        if (it == ends.end())
            return 0;
        s.line = static_cast<std::uint32_t>(it - ends.begin());
    }
    // Only the same pattern on the same line as the last report is dropped; repeats split by
    // another match are marked again.
    if (s.line == s.lastLine && id == s.lastId)
        return 0;
    s.lastLine = s.line;
    s.lastId = id;
    s.mark(s.context, s.line, (*s.ids)[id]);
    // Returning 0 lets Hyperscan go on scanning.
    return 0;
}

} // namespace

#else

struct RegexPrefilter::Engine {};

#endif

RegexPrefilter::RegexPrefilter() = default;
RegexPrefilter::~RegexPrefilter() = default;

bool RegexPrefilter::Available() {
#ifdef TARN_HAVE_HYPERSCAN
    return true;
#else
    return false;
#endif
}

// Old results are cleared first, so a failed build leaves no engine from before.
void RegexPrefilter::Build(const std::vector<Pattern>& patterns, bool useEngine) {
    m_engine.reset();
    m_always.clear();
    // With the engine off, every pattern number from 0 upward runs on every line.
    if (!useEngine) {
        m_always.resize(patterns.size());
        std::iota(m_always.begin(), m_always.end(), 0);
        return;
    }
#ifdef TARN_HAVE_HYPERSCAN
    std::vector<int> taken;
    std::vector<std::string> literals;
    for (int i = 0; i < static_cast<int>(patterns.size()); ++i) {
        std::string literal = requiredLiteral(patterns[static_cast<std::size_t>(i)].text);
        if (literal.size() < kShortestLiteral) {
            m_always.push_back(i);
            continue;
        }
        taken.push_back(i);
        literals.push_back(std::move(literal));
    }
    if (!taken.empty()) {
        std::vector<const char*> texts;
        std::vector<std::size_t> lengths;
        // Each literal is compiled caseless, in block mode, under its position in taken, which ids
        // later maps back to the pattern.
        std::vector<unsigned> flags(taken.size(), HS_FLAG_CASELESS);
        std::vector<unsigned> ids(taken.size());
        std::iota(ids.begin(), ids.end(), 0u);
        for (const std::string& l : literals) {
            texts.push_back(l.data());
            lengths.push_back(l.size());
        }
        hs_database_t* database = nullptr;
        hs_compile_error_t* error = nullptr;
        if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                                 static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr,
                                 &database, &error) == HS_SUCCESS) {
            auto engine = std::make_unique<Engine>();
            engine->database = database;
            // When scratch space cannot be had, engine is destroyed here, freeing the database,
            // and those patterns fall back to m_always below.
            if (hs_alloc_scratch(database, &engine->scratch) == HS_SUCCESS) {
                engine->ids = taken;
                m_engine = std::move(engine);
            }
        } else {
            hs_free_compile_error(error);
        }
    }
    if (!m_engine) {
        // Nothing could be built: everything runs always.
        m_always.insert(m_always.end(), taken.begin(), taken.end());
    }
    // Sorted so that the always-run patterns come in pattern order after the two groups were
    // appended.
    std::sort(m_always.begin(), m_always.end());
#else
    m_always.resize(patterns.size());
    std::iota(m_always.begin(), m_always.end(), 0);
#endif
}

void RegexPrefilter::scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds,
                          RawMark mark, void* context) {
#ifdef TARN_HAVE_HYPERSCAN
    // After a Build that made no engine every pattern is in m_always, so nothing needs marking
    // here.
    if (!m_engine || joined.empty() || lineEnds.empty())
        return;
    ScanState state;
    state.lineEnds = &lineEnds;
    state.mark = mark;
    state.context = context;
    state.ids = &m_engine->ids;
    hs_scan(m_engine->database, joined.data(), static_cast<unsigned>(joined.size()), 0,
            m_engine->scratch, onMatch, &state);
#else
    (void)joined;
    (void)lineEnds;
    (void)mark;
    (void)context;
#endif
}
