/*
 * Tests the colour-chooser helpers: finding a colour's first position in a palette, taking a
 * selected entry or keeping the current colour, and inverting each component. Colours are packed
 * with red in the low byte, and the top byte is not part of the colour.
 */
#include "shell/ColorChoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// Packs red into the low byte, green into the next and blue into the third, leaving the top byte
// 0; for example Rgb(1, 2, 3) is 0x030201.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// Black appears twice, so the first-match rule can be seen.
const std::array<std::uint32_t, 4> kSome = {Rgb(0, 0, 0), Rgb(128, 0, 0), Rgb(0, 0, 0),
                                            Rgb(255, 255, 255)};

} // namespace

TEST(ColourPosition, FindsTheFirstEqualEntryOrNone) {
    EXPECT_EQ(ColourPosition(kSome, Rgb(0, 0, 0)), 0); // first of two equal entries
    EXPECT_EQ(ColourPosition(kSome, Rgb(128, 0, 0)), 1);
    EXPECT_EQ(ColourPosition(kSome, Rgb(255, 255, 255)), 3);
    EXPECT_EQ(ColourPosition(kSome, Rgb(1, 2, 3)), -1);
    // Only the colour bytes count as the colour; a stray high byte is not it.
    EXPECT_EQ(ColourPosition(kSome, 0x01000000u), -1);
    // An empty palette finds nothing.
    EXPECT_EQ(ColourPosition({}, Rgb(0, 0, 0)), -1);
}

TEST(ChosenColour, TakesTheSelectionOrKeepsTheCurrentColour) {
    const std::uint32_t current = Rgb(1, 2, 3);
    EXPECT_EQ(ChosenColour(kSome, 1, current), Rgb(128, 0, 0));
    EXPECT_EQ(ChosenColour(kSome, 3, current), Rgb(255, 255, 255));
    EXPECT_EQ(ChosenColour(kSome, -1, current), current);
    // Index 4 is one past the end and, like -1, keeps the current colour.
    EXPECT_EQ(ChosenColour(kSome, 4, current), current);
}

TEST(InverseColour, ReplacesEachComponentBy255MinusIt) {
    EXPECT_EQ(InverseColour(Rgb(0, 0, 0)), Rgb(255, 255, 255));
    EXPECT_EQ(InverseColour(Rgb(255, 255, 255)), Rgb(0, 0, 0));
    EXPECT_EQ(InverseColour(Rgb(128, 0, 192)), Rgb(127, 255, 63));
    // A high byte in the input does not appear in the inverted result.
    EXPECT_EQ(InverseColour(Rgb(192, 192, 192) | 0xAB000000u), Rgb(63, 63, 63));
}
