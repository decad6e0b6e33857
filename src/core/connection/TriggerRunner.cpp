#include "connection/TriggerRunner.h"

#include "model/Trigger.h"

std::vector<std::string> TriggerRunner::Fire(const CTriggerArray& set, const TriggerInput& input,
                                             FireContext& ctx,
                                             std::vector<TriggerLineMatch>* matches) {
    if (!m_matcher.IsCurrent(set, input.charset))
        m_matcher.Rebuild(set, input.charset);
    std::vector<std::string> answers;
    for (TriggerSetMatcher::Fired& fired : m_matcher.Fire(input, ctx, matches))
        answers.push_back(std::move(fired.answer));
    return answers;
}
