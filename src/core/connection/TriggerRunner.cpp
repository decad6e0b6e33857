#include "connection/TriggerRunner.h"

#include "model/Trigger.h"

std::vector<std::string> TriggerRunner::Fire(const CTriggerArray& set, const char* text,
                                             FireContext& ctx) {
    if (!m_matcher.IsCurrent(set))
        m_matcher.Rebuild(set);
    std::vector<std::string> answers;
    for (TriggerSetMatcher::Fired& fired : m_matcher.Fire(text, ctx))
        answers.push_back(std::move(fired.answer));
    return answers;
}
