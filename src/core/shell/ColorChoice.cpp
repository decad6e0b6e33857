/*
 * Finds a colour's place in a list of colour bars and turns a selected place back into a colour,
 * keeping the current colour when nothing in the list is selected.
 */
#include "shell/ColorChoice.h"

int ColourPosition(std::span<const std::uint32_t> colours, std::uint32_t colour) {
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == colour)
            return static_cast<int>(i);
    return -1;
}

std::uint32_t ChosenColour(std::span<const std::uint32_t> colours, int position,
                           std::uint32_t current) {
    if (position < 0 || static_cast<std::size_t>(position) >= colours.size())
        return current;
    return colours[static_cast<std::size_t>(position)];
}
