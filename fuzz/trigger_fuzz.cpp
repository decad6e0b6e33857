// The trigger-set matcher gives exactly what firing each trigger in turn
// gives: the same answers, sounds and messages, in the same order. The input
// is split at zero bytes into a text and pattern/response pairs; its length
// picks the character set the words are read in, and the first byte how much
// of the text counts as seen before.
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

    static const CharacterSet kSets[] = {CharacterSet::SevenBit, CharacterSet::Automatic,
                                         CharacterSet::Utf8, CharacterSet::Windows1252};
    const TriggerInput input{text.c_str(), kSets[size % 4],
                             text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1)};

    QuietUi one;
    FireContext oneCtx{one, true};
    std::vector<TriggerSetMatcher::Fired> expected;
    for (int i = 0; i < set.GetCount(); ++i)
        for (std::string& answer : set.GetTrigger(i)->Fire(input, oneCtx))
            expected.push_back({i, std::move(answer)});

    QuietUi all;
    FireContext allCtx{all, true};
    TriggerSetMatcher matcher(set, input.charset);
    auto got = matcher.Fire(input, allCtx);
    if (got != expected || one.sounds != all.sounds || one.messages != all.messages)
        std::abort();
    return 0;
}
