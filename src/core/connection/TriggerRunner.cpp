#include "connection/TriggerRunner.h"

#include "model/Trigger.h"

std::vector<std::string> TriggerRunner::Fire(const CTriggerArray& set, const char* text,
                                             FireContext& ctx) {
    // Firing may open a message box; hold the triggers so that a set changed
    // meanwhile cannot pull them from under the loop.
    const auto items = set.m_items;
    std::vector<std::string> answers;
    for (const auto& item : items) {
        std::string answer = static_cast<const CTrigger&>(*item).Fire(text, ctx);
        if (!answer.empty())
            answers.push_back(std::move(answer));
    }
    return answers;
}
