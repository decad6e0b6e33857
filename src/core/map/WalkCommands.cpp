/*
 * Turns a found path into the commands sent to the game, either one per step or packed into
 * speedwalk strings using the keys of a speedwalk set. UsableSpeedwalkKeys picks the keys once;
 * SpeedwalkCommands then matches each step to a key through keyFor and groups equal keys into
 * counted runs.
 */
#include "map/WalkCommands.h"

#include "map/Direction.h"
#include "model/Rules.h"

#include <cctype>

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// An entry whose text equals the command wins; failing that, any entry naming the same direction
// as parsed by ParseDirection. 0 means no key spells it.
char keyFor(const std::string& command, const std::vector<SpeedwalkKey>& keys) {
    for (const SpeedwalkKey& k : keys) {
        if (equalNoCase(k.text, command))
            return k.key;
    }
    const Direction d = ParseDirection(command);
    if (d == Direction::Other)
        return 0;
    for (const SpeedwalkKey& k : keys) {
        if (ParseDirection(k.text) == d)
            return k.key;
    }
    return 0;
}

} // namespace

std::vector<SpeedwalkKey> UsableSpeedwalkKeys(const CSpeedWalkArray* set) {
    std::vector<SpeedwalkKey> keys;
    if (!set)
        return keys;
    for (int i = 0; i < set->GetCount(); ++i) {
        const CSpeedWalk* walk = set->GetSpeedWalk(i);
        const std::string& name = walk->GetName();
        if (name.empty())
            continue;
        // The key is the first character of the entry's name; characters the pipeline would read
        // as counts or separators are skipped.
        const char key = name[0];
        const auto u = static_cast<unsigned char>(key);
        if (std::isdigit(u) || key == ' ' || key == ';' || key == '-' || key == '+' ||
            std::isspace(u) || key == '\0')
            continue;
        // The first entry for a character, letter case aside, wins; later ones are shadowed.
        bool shadowed = false;
        for (const SpeedwalkKey& k : keys)
            shadowed = shadowed || std::toupper(static_cast<unsigned char>(k.key)) == std::toupper(u);
        if (!shadowed)
            keys.push_back({key, walk->m_text});
    }
    return keys;
}

std::vector<std::string> StepCommands(const std::vector<PathStep>& steps) {
    std::vector<std::string> out;
    out.reserve(steps.size());
    for (const PathStep& step : steps)
        out.push_back(step.direction);
    return out;
}

std::vector<std::string> SpeedwalkCommands(const std::vector<PathStep>& steps,
                                           std::string_view prefix,
                                           const std::vector<SpeedwalkKey>& keys) {
    std::vector<std::string> out;
    std::string walk;
    auto flush = [&] {
        if (!walk.empty())
            out.push_back(std::string(prefix) + walk);
        walk.clear();
    };
    for (std::size_t i = 0; i < steps.size();) {
        // An empty prefix means no speedwalk can be written, so every step becomes its own
        // command.
        const char key = prefix.empty() ? 0 : keyFor(steps[i].direction, keys);
        if (key == 0) {
            flush();
            out.push_back(steps[i].direction);
            ++i;
            continue;
        }
        // Example: steps n, n, n, s, e with keys n, s and e and prefix "#" give "#3nse". A step
        // that no key spells ends the current speedwalk and is sent on its own.
        std::size_t run = 1;
        while (i + run < steps.size() && keyFor(steps[i + run].direction, keys) == key)
            ++run;
        // A run of one is written as the bare key.
        if (run > 1)
            walk += std::to_string(run);
        walk += key;
        i += run;
    }
    flush();
    return out;
}
