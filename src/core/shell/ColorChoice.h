#pragma once

#include <cstdint>
#include <span>

// What the text colour dialog does with its two lists of colour bars, kept
// apart from the widgets. Colours are 0x00BBGGRR.

// Position of the first entry equal to the colour, or -1 when the colour is
// not in the list (a colour set by hand in the profile, say).
int ColourPosition(std::span<const std::uint32_t> colours, std::uint32_t colour);

// The colour at a selected position; a list with no selection (or a position
// outside it) keeps the current colour.
std::uint32_t ChosenColour(std::span<const std::uint32_t> colours, int position,
                           std::uint32_t current);

// Red, green and blue each replaced by 255 minus its value: the frame drawn
// around a selected bar, visible on any bar colour.
constexpr std::uint32_t InverseColour(std::uint32_t colour) {
    return ~colour & 0x00FFFFFFu;
}
