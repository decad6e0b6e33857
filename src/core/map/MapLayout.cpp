/*
 * Keeps, per area, a hash map from a packed cell key to the id of the room drawn there. Occupy and
 * Vacate keep it in step with the rooms, At looks up one cell, and NearestFree searches outward in
 * square rings for a cell on the same level that no room holds.
 */
#include "map/MapLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {
// How far a room is moved at most to find a free cell.
constexpr int kSearchRings = 12;
constexpr std::int64_t kBias = 1 << 20;
constexpr std::uint64_t kMask = (1ULL << 21) - 1;
} // namespace

std::uint64_t MapLayout::key(int x, int y, int z) {
    // Coordinates are held within ±1 000 000 (< 2^20), so 21 bits each hold them.
    auto part = [](int v) { return static_cast<std::uint64_t>(v + kBias) & kMask; };
    return (part(x) << 42) | (part(y) << 21) | part(z);
}

void MapLayout::Occupy(const MapRoom& room) {
    // emplace leaves an existing entry alone, so when two rooms share a cell the first keeps it.
    m_areas[room.area].emplace(key(room.x, room.y, room.z), room.id);
}

void MapLayout::Vacate(const MapRoom& room) {
    auto area = m_areas.find(room.area);
    if (area == m_areas.end())
        return;
    auto it = area->second.find(key(room.x, room.y, room.z));
    // Only the room's own entry is erased; another room recorded at the same spot keeps the cell.
    if (it != area->second.end() && it->second == room.id)
        area->second.erase(it);
}

RoomId MapLayout::At(const std::string& area, int x, int y, int z) const {
    auto a = m_areas.find(area);
    if (a == m_areas.end())
        return 0;
    auto it = a->second.find(key(x, y, z));
    return it == a->second.end() ? 0 : it->second;
}

MapLayout::Cell MapLayout::NearestFree(const std::string& area, Cell wanted) const {
    auto a = m_areas.find(area);
    if (a == m_areas.end())
        return wanted;
    const auto& cells = a->second;
    auto free = [&](int x, int y) { return !cells.count(key(x, y, wanted.z)); };
    if (free(wanted.x, wanted.y))
        return wanted;
    for (int ring = 1; ring <= kSearchRings; ++ring) {
        // The cells of the ring nearest to the wanted one first: straight
        // out before the corners.
        Cell best = wanted;
        int bestDistance = -1;
        for (int dy = -ring; dy <= ring; ++dy) {
            for (int dx = -ring; dx <= ring; ++dx) {
                // Only the ring's border counts: ring 1 is the 8 cells around, ring 2 the 16
                // around those.
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                if (!free(wanted.x + dx, wanted.y + dy))
                    continue;
                // Squared distance ranks cells within a ring: at ring 1 straight cells score 1 and
                // corners 2, so (0,-1) beats (1,-1); ties keep the first found, scanning rows from
                // the top.
                const int distance = dx * dx + dy * dy;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = {wanted.x + dx, wanted.y + dy, wanted.z};
                }
            }
        }
        if (bestDistance >= 0)
            return best;
    }
    return wanted;
}
