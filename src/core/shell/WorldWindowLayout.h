#pragma once

#include <vector>

class Profile;

// What a world window keeps of its own layout from one run to the next. The
// windows of a run are not reopened by the next one, so a layout belongs to
// a window's place in the order of windows: the first world window opened
// gets what the first one had when the program last ended, and so on.
struct WorldWindowLayout {
    // The part of the output the newest lines take while the window is
    // split, in thousandths; 0 when the player never moved the divider.
    int splitShare = 0;
    bool findBarShown = false;

    bool operator==(const WorldWindowLayout&) const = default;
};

// Sections "World Window 1", "World Window 2", ... with the keys "Split"
// and "FindBar". Reading stops at the first window with no section; a share
// outside 5-95% reads as never moved.
std::vector<WorldWindowLayout> LoadWorldWindowLayouts(const Profile& profile);
void SaveWorldWindowLayouts(Profile& profile, const std::vector<WorldWindowLayout>& layouts);
