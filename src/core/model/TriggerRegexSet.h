#pragma once

#include "model/RegexPrefilter.h"
#include "model/TriggerRegex.h"

#include <memory>
#include <string_view>
#include <vector>

class CTriggerArray;
class CTrigger;

// The regular-expression triggers of one set, compiled, with a prefilter
// that names the few of them worth running on a line. A pattern that does
// not compile is left out: it never fires.
class TriggerRegexSet {
public:
    struct Entry {
        int index = 0; // the trigger's place in the set
        const CTrigger* trigger = nullptr;
        std::unique_ptr<TriggerRegex> regex;
    };

    void Rebuild(const CTriggerArray& set);
    // From this many expressions on, a prefilter picks those to run.
    static constexpr std::size_t kPrefilterFrom = 16;
    bool Empty() const { return m_entries.empty(); }

    Entry& At(int entry) { return m_entries[static_cast<std::size_t>(entry)]; }

    // The entries that may match a line are those of Always() and those
    // Scan marks for it (RegexPrefilter); any other cannot match it.
    const std::vector<int>& Always() const { return m_prefilter.Always(); }
    template <class Mark>
    void Scan(std::string_view joined, const std::vector<std::uint32_t>& lineEnds, Mark&& mark) {
        m_prefilter.Scan(joined, lineEnds, mark);
    }

private:
    std::vector<Entry> m_entries;
    RegexPrefilter m_prefilter;
};
