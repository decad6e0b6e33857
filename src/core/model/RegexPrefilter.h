#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Picks, for each line of a block, the few regular expressions of a set
// that could match it, so that only those are run. From each expression a
// run of text every match of it holds is read; the runs of all of them are
// searched for at once (Hyperscan's literal matcher, which builds in
// moments where whole expressions would take minutes), the whole block in
// one scan. Expressions without such a run (and every expression, when the
// client is built without Hyperscan) are reported as "always" and run on
// every line.
class RegexPrefilter {
public:
    struct Pattern {
        std::string text;
        bool caseSensitive = false;
    };

    RegexPrefilter();
    ~RegexPrefilter();
    RegexPrefilter(const RegexPrefilter&) = delete;
    RegexPrefilter& operator=(const RegexPrefilter&) = delete;

    // Builds the database (without the engine, when asked or when the
    // client is built without it, all are "always"); the patterns are
    // numbered by their place.
    void Build(const std::vector<Pattern>& patterns, bool useEngine = true);
    // The patterns that must run on every line, ascending.
    const std::vector<int>& Always() const { return m_always; }

    // Scans lines joined by '\n' (each line also ends in one, at the offsets
    // lineEnds gives, ascending); calls mark(line, pattern) at least once
    // for each pair of a line and a pattern that may match it.
    template <class Mark>
    void Scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds, Mark&& mark);

    static bool Available();

private:
    using RawMark = void (*)(void* context, std::uint32_t line, int pattern);
    void scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds, RawMark mark,
              void* context);

    struct Engine;
    std::unique_ptr<Engine> m_engine;
    std::vector<int> m_always;
};

template <class Mark>
void RegexPrefilter::Scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds,
                          Mark&& mark) {
    scan(
        joined, lineEnds,
        [](void* context, std::uint32_t line, int pattern) {
            (*static_cast<std::remove_reference_t<Mark>*>(context))(line, pattern);
        },
        &mark);
}
