#pragma once

#include <string>
#include <string_view>

// The directions a map can place a room by. Games name exits freely ("n",
// "North", "enter portal"); those that are not one of these are special
// exits: they lead somewhere but say nothing about where it lies.
enum class Direction {
    North,
    NorthEast,
    East,
    SouthEast,
    South,
    SouthWest,
    West,
    NorthWest,
    Up,
    Down,
    In,
    Out,
    Other,
};

struct Offset {
    int dx = 0;
    int dy = 0; // north is -1: the map's y grows downward, as the screen's does
    int dz = 0;
};

// "n", "north", "NE", "northeast", "u", "up", "in", "out" and so on, in any
// letter case; Other for everything else.
Direction ParseDirection(std::string_view name);
Direction Opposite(Direction direction);
// Where a step in that direction leads on the grid: nothing for In, Out and
// Other.
Offset StepOffset(Direction direction);
// True for the eight directions of the compass.
bool IsCompass(Direction direction);
// "north", "northeast", ... "up", "down", "in", "out"; empty for Other.
std::string_view LongName(Direction direction);
// "n", "ne", ... "u", "d", "in", "out"; empty for Other.
std::string_view ShortName(Direction direction);
