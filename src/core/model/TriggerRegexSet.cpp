#include "model/TriggerRegexSet.h"

#include "model/Trigger.h"

void TriggerRegexSet::Rebuild(const CTriggerArray& set) {
    m_entries.clear();
    std::vector<RegexPrefilter::Pattern> patterns;
    for (int i = 0; i < set.GetCount(); ++i) {
        const auto* trigger =
            dynamic_cast<const CTrigger*>(set.Items()[static_cast<std::size_t>(i)].get());
        if (!trigger || trigger->m_extras.kind != TriggerMatchKind::RegularExpression)
            continue;
        auto regex = TriggerRegex::Compile(trigger->GetName(), trigger->m_extras.caseSensitive);
        if (!regex)
            continue;
        m_entries.push_back({i, trigger, std::move(regex)});
        patterns.push_back({trigger->GetName(), trigger->m_extras.caseSensitive});
    }
    // A few expressions are cheaper to run on every line than to build the
    // engine's database for (which takes milliseconds per pattern).
    m_prefilter.Build(patterns, patterns.size() >= kPrefilterFrom);
}
