#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rooms are known by the game's number. Rooms a game sends without one get
// a negative number of our own (see RoomReport), so the two never meet.
using RoomId = long long;

struct MapExit {
    std::string direction; // as the game names it: "n", "north", "enter portal"
    RoomId target = 0;     // 0: the game did not say where it leads
};

struct MapRoom {
    RoomId id = 0;
    // What the game says; each room message may change these.
    std::string name;
    std::string area;
    std::vector<MapExit> exits;
    // Where the room is drawn. `gameCoordinates`: the game sent them, so a
    // later message may move the room; otherwise the layout chose them.
    int x = 0;
    int y = 0;
    int z = 0;
    bool gameCoordinates = false;
    // What the player made; no room message touches these.
    std::string playerName; // shown instead of `name` when not empty
    std::string note;
    std::string colour;     // "#rrggbb", empty for the usual colour
    bool avoid = false;     // paths never pass through it
    bool slow = false;      // paths pass through it only when it saves much

    const std::string& ShownName() const { return playerName.empty() ? name : playerName; }
    const MapExit* FindExit(RoomId target) const;
};
