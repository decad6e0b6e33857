// The trigger-set matcher gives exactly what firing each trigger in turn
// gives: the same answers, sounds and messages, in the same order. The input
// is split at zero bytes into a text and pattern/response pairs.
#include "QuietUi.h"

#include "model/Trigger.h"
#include "model/TriggerSetMatcher.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    const std::string& text = parts[0];
    CTriggerArray set("Fuzz");
    for (std::size_t i = 1; i + 1 < parts.size() && set.GetCount() < 64; i += 2)
        set.Add(std::make_unique<CTrigger>(parts[i], parts[i + 1], "/dev/null"));

    QuietUi one;
    FireContext oneCtx{one, true};
    std::vector<TriggerSetMatcher::Fired> expected;
    for (int i = 0; i < set.GetCount(); ++i) {
        std::string answer = set.GetTrigger(i)->Fire(text.c_str(), oneCtx);
        if (!answer.empty())
            expected.push_back({i, answer});
    }

    QuietUi all;
    FireContext allCtx{all, true};
    TriggerSetMatcher matcher(set);
    auto got = matcher.Fire(text.c_str(), allCtx);
    if (got != expected || one.sounds != all.sounds || one.messages != all.messages)
        std::abort();
    return 0;
}
