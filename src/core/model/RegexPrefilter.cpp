#include "model/RegexPrefilter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#ifdef TARN_HAVE_HYPERSCAN
#include <hs/hs.h>
#endif

#ifdef TARN_HAVE_HYPERSCAN

namespace {

// Anchors that name the whole subject: on the joined block they would
// stand at its ends rather than each line's, and miss.
bool namesSubjectEnds(const std::string& pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != '\\')
            continue;
        const char c = pattern[i + 1];
        if (c == 'A' || c == 'z' || c == 'Z' || c == 'G')
            return true;
        ++i; // an escaped backslash escapes nothing after it
    }
    return false;
}

} // namespace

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
        if (it == ends.end())
            return 0;
        s.line = static_cast<std::uint32_t>(it - ends.begin());
    }
    if (s.line == s.lastLine && id == s.lastId)
        return 0;
    s.lastLine = s.line;
    s.lastId = id;
    s.mark(s.context, s.line, (*s.ids)[id]);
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

void RegexPrefilter::Build(const std::vector<Pattern>& patterns, bool useEngine) {
    m_engine.reset();
    m_always.clear();
    if (!useEngine) {
        m_always.resize(patterns.size());
        std::iota(m_always.begin(), m_always.end(), 0);
        return;
    }
#ifdef TARN_HAVE_HYPERSCAN
    std::vector<int> taken;
    std::vector<unsigned> flags;
    for (int i = 0; i < static_cast<int>(patterns.size()); ++i) {
        const Pattern& p = patterns[static_cast<std::size_t>(i)];
        unsigned f = HS_FLAG_PREFILTER | HS_FLAG_MULTILINE | HS_FLAG_UTF8 | HS_FLAG_UCP;
        if (!p.caseSensitive)
            f |= HS_FLAG_CASELESS;
        hs_expr_info_t* info = nullptr;
        hs_compile_error_t* error = nullptr;
        // Checked one by one first: one pattern the engine refuses would
        // refuse the whole database.
        const bool fits = !namesSubjectEnds(p.text) &&
                          hs_expression_info(p.text.c_str(), f, &info, &error) == HS_SUCCESS &&
                          info && info->min_width > 0;
        std::free(info);
        if (error)
            hs_free_compile_error(error);
        if (!fits || p.text.find('\0') != std::string::npos) {
            m_always.push_back(i);
            continue;
        }
        taken.push_back(i);
        flags.push_back(f);
    }
    while (!taken.empty()) {
        std::vector<const char*> texts;
        std::vector<unsigned> ids(taken.size());
        std::iota(ids.begin(), ids.end(), 0u);
        for (int i : taken)
            texts.push_back(patterns[static_cast<std::size_t>(i)].text.c_str());
        hs_database_t* database = nullptr;
        hs_compile_error_t* error = nullptr;
        if (hs_compile_multi(texts.data(), flags.data(), ids.data(),
                             static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr,
                             &database, &error) == HS_SUCCESS) {
            auto engine = std::make_unique<Engine>();
            engine->database = database;
            if (hs_alloc_scratch(database, &engine->scratch) != HS_SUCCESS)
                break;
            engine->ids = taken;
            m_engine = std::move(engine);
            break;
        }
        // The engine names the expression it could not take; it runs always.
        const int bad = error ? error->expression : -1;
        hs_free_compile_error(error);
        if (bad < 0 || bad >= static_cast<int>(taken.size()))
            break;
        m_always.push_back(taken[static_cast<std::size_t>(bad)]);
        taken.erase(taken.begin() + bad);
        flags.erase(flags.begin() + bad);
    }
    if (!m_engine) {
        // Nothing could be built: everything runs always.
        m_always.insert(m_always.end(), taken.begin(), taken.end());
    }
    std::sort(m_always.begin(), m_always.end());
#else
    m_always.resize(patterns.size());
    std::iota(m_always.begin(), m_always.end(), 0);
#endif
}

void RegexPrefilter::scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds,
                          RawMark mark, void* context) {
#ifdef TARN_HAVE_HYPERSCAN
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
