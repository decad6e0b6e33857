#pragma once

#include "map/RoomMap.h"

#include <string>
#include <utility>
#include <vector>

// A room as a game would report it, for building small maps in tests.
inline RoomReport TestRoom(RoomId id, std::vector<MapExit> exits, std::string name = {},
                           std::string area = "Town") {
    RoomReport r;
    r.id = id;
    r.name = name.empty() ? "Room " + std::to_string(id) : std::move(name);
    r.area = std::move(area);
    r.exits = std::move(exits);
    return r;
}

inline RoomReport TestRoomAt(RoomId id, std::vector<MapExit> exits, int x, int y, int z = 0) {
    RoomReport r = TestRoom(id, std::move(exits));
    r.hasCoordinates = true;
    r.x = x;
    r.y = y;
    r.z = z;
    return r;
}

// Walks the map as a player would: each room becomes the current one.
inline void Walk(RoomMap& map, const std::vector<RoomReport>& rooms) {
    for (const RoomReport& r : rooms)
        map.SetCurrent(map.Apply(r));
}
