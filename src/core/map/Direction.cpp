/*
 * Maps between direction names and Direction values, and gives each direction's opposite and grid
 * step. The table kNames serves both parsing and the name lookups, so a direction missing from it
 * parses as Other and has no names.
 */
#include "map/Direction.h"

#include <array>
#include <cctype>

namespace {

struct Names {
    Direction direction;
    std::string_view shortName;
    std::string_view longName;
};

constexpr std::array<Names, 12> kNames{{
    {Direction::North, "n", "north"},
    {Direction::NorthEast, "ne", "northeast"},
    {Direction::East, "e", "east"},
    {Direction::SouthEast, "se", "southeast"},
    {Direction::South, "s", "south"},
    {Direction::SouthWest, "sw", "southwest"},
    {Direction::West, "w", "west"},
    {Direction::NorthWest, "nw", "northwest"},
    {Direction::Up, "u", "up"},
    {Direction::Down, "d", "down"},
    {Direction::In, "in", "in"},
    {Direction::Out, "out", "out"},
}};

// Characters go through unsigned char before tolower, because tolower requires that for values
// outside ASCII.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

// Matches short or long names regardless of case: "NE" and "northeast" both give NorthEast, while
// an empty or unknown name gives Other.
Direction ParseDirection(std::string_view name) {
    for (const Names& n : kNames) {
        if (equalNoCase(name, n.shortName) || equalNoCase(name, n.longName))
            return n.direction;
    }
    return Direction::Other;
}

Direction Opposite(Direction direction) {
    switch (direction) {
    case Direction::North: return Direction::South;
    case Direction::NorthEast: return Direction::SouthWest;
    case Direction::East: return Direction::West;
    case Direction::SouthEast: return Direction::NorthWest;
    case Direction::South: return Direction::North;
    case Direction::SouthWest: return Direction::NorthEast;
    case Direction::West: return Direction::East;
    case Direction::NorthWest: return Direction::SouthEast;
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::In: return Direction::Out;
    case Direction::Out: return Direction::In;
    case Direction::Other: break;
    }
    return Direction::Other;
}

// The second component falls going north and the third rises going up; In, Out and Other give a
// zero-initialised offset.
Offset StepOffset(Direction direction) {
    switch (direction) {
    case Direction::North: return {0, -1, 0};
    case Direction::NorthEast: return {1, -1, 0};
    case Direction::East: return {1, 0, 0};
    case Direction::SouthEast: return {1, 1, 0};
    case Direction::South: return {0, 1, 0};
    case Direction::SouthWest: return {-1, 1, 0};
    case Direction::West: return {-1, 0, 0};
    case Direction::NorthWest: return {-1, -1, 0};
    case Direction::Up: return {0, 0, 1};
    case Direction::Down: return {0, 0, -1};
    default: break;
    }
    return {};
}

bool IsCompass(Direction direction) {
    // Counts a direction as compass when its value is not above NorthWest's, so this holds only
    // while the enum declares the eight compass points first.
    return static_cast<int>(direction) <= static_cast<int>(Direction::NorthWest);
}

std::string_view LongName(Direction direction) {
    for (const Names& n : kNames) {
        if (n.direction == direction)
            return n.longName;
    }
    // Other has no table entry, so both name lookups return an empty view for it.
    return {};
}

std::string_view ShortName(Direction direction) {
    for (const Names& n : kNames) {
        if (n.direction == direction)
            return n.shortName;
    }
    return {};
}
