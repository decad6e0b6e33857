/*
 * Tests that LoadWorldWindowLayouts reads back what SaveWorldWindowLayouts stored, in window
 * order, through a profile file. They also check how loading treats hand-edited sections.
 */
#include "ScratchDir.h"

#include "shell/Profile.h"
#include "shell/WorldWindowLayout.h"

#include <gtest/gtest.h>

namespace {

class WorldWindowLayoutTest : public ScratchDirTest {};

TEST_F(WorldWindowLayoutTest, LayoutsComeBackInTheOrderOfTheWindowsAfterARestart) {
    const std::vector<WorldWindowLayout> layouts{{400, true}, {0, false}, {120, false}};
    {
        Profile profile(Path("tarn32.INI"));
        EXPECT_TRUE(LoadWorldWindowLayouts(profile).empty());
        SaveWorldWindowLayouts(profile, layouts);
        // Saving writes the file that the second Profile, opened after this scope, reads.
        profile.Save();
    }
    const Profile again(Path("tarn32.INI"));
    EXPECT_EQ(LoadWorldWindowLayouts(again), layouts);
}

TEST_F(WorldWindowLayoutTest, HandEditedValuesCannotHideTheOutput) {
    WriteBytes(Path("tarn32.INI"),
               "[World Window 1]\nSplit=1000\nFindBar=yes\n"
               "[World Window 2]\nSplit=-5\n"
               "[World Window 3]\nFindBar=1\n"
               // A gap ends the list: window 5 is not read as window 4.
               "[World Window 5]\nSplit=300\n");
    const Profile profile(Path("tarn32.INI"));
    // Split 1000 and -5 both load as 0. "yes" is not read as true, but 1 is.
    EXPECT_EQ(LoadWorldWindowLayouts(profile),
              (std::vector<WorldWindowLayout>{{0, false}, {0, false}, {0, true}}));
}

} // namespace
