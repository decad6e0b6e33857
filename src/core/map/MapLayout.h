#pragma once

#include "map/MapRoom.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// Which grid cells of which area hold a room, so that a new room is never
// drawn on top of another. Each area is a layer of its own: two areas may
// use the same cells.
class MapLayout {
public:
    struct Cell {
        int x = 0;
        int y = 0;
        int z = 0;
    };

    void Clear() { m_areas.clear(); }
    void Occupy(const MapRoom& room);
    void Vacate(const MapRoom& room);
    // The room in that cell; 0 when it is free.
    RoomId At(const std::string& area, int x, int y, int z) const;
    // The free cell nearest to the wanted one on the same level, searched
    // ring by ring; the wanted cell itself when everything near is taken,
    // so a crowded map overlaps rather than wanders off.
    Cell NearestFree(const std::string& area, Cell wanted) const;

private:
    static std::uint64_t key(int x, int y, int z);
    std::unordered_map<std::string, std::unordered_map<std::uint64_t, RoomId>> m_areas;
};
