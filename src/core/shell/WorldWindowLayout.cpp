/*
 * Reads and writes window layouts kept in numbered profile sections. Loading walks up from "World
 * Window 1" until a section has neither key, stopping after 64 sections at most. Saving writes
 * sections 1 to n in the vector's order, so the next load returns the layouts in the same order.
 */
#include "shell/WorldWindowLayout.h"

#include "shell/Profile.h"

#include <string>

namespace {

constexpr int kMinShare = 50;
constexpr int kMaxShare = 950;
// More windows than anyone tiles; a damaged profile cannot make the
// reading run on.
constexpr int kMostWindows = 64;

std::string Section(int number) {
    return "World Window " + std::to_string(number);
}

} // namespace

std::vector<WorldWindowLayout> LoadWorldWindowLayouts(const Profile& profile) {
    std::vector<WorldWindowLayout> layouts;
    for (int number = 1; number <= kMostWindows; ++number) {
        const std::string section = Section(number);
        // -1 stands for a missing key; a section counts as present when either of its keys exists.
        const int split = profile.GetProfileInt(section, "Split", -1);
        const int findBar = profile.GetProfileInt(section, "FindBar", -1);
        if (split == -1 && findBar == -1)
            break;
        WorldWindowLayout layout;
        // A Split outside 50 to 950 thousandths (for example 20 or 990) leaves splitShare at 0,
        // which reads as never moved.
        if (split >= kMinShare && split <= kMaxShare)
            layout.splitShare = split;
        // Any positive FindBar value shows the bar; 0, a negative value or a missing key hides it.
        layout.findBarShown = findBar > 0;
        layouts.push_back(layout);
    }
    return layouts;
}

void SaveWorldWindowLayouts(Profile& profile, const std::vector<WorldWindowLayout>& layouts) {
    int number = 0;
    for (const WorldWindowLayout& layout : layouts) {
        // The increment comes first, so sections start at 1, as loading expects.
        const std::string section = Section(++number);
        profile.WriteProfileInt(section, "Split", layout.splitShare);
        profile.WriteProfileInt(section, "FindBar", layout.findBarShown ? 1 : 0);
    }
}
