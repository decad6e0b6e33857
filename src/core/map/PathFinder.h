#pragma once

#include "map/RoomMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PathStep {
    std::string direction; // the exit as the game names it: what to send
    RoomId to = 0;
};

// The cheapest way over known exits between two rooms of a map. Each step
// costs 1, a step into a room marked slow kSlowCost; rooms marked avoid are
// never passed through, though a path may start or end in one.
class PathFinder {
public:
    static constexpr std::uint32_t kSlowCost = 5;

    explicit PathFinder(const RoomMap& map) : m_map(map) {}

    // The steps from `from` to `to`; empty when they are the same room,
    // nothing when either is unknown or no known way leads there.
    std::optional<std::vector<PathStep>> Find(RoomId from, RoomId to);

private:
    // The map's exits as arrays of room indexes, rebuilt when the map has
    // changed since: one search over 100 000 rooms must not look up every
    // exit's target by number.
    void refresh();

    const RoomMap& m_map;
    std::uint64_t m_revision = ~std::uint64_t{0};
    std::vector<std::uint32_t> m_first;  // room -> its first edge; one more at the end
    std::vector<std::uint32_t> m_target; // edge -> the room it leads to
    std::vector<std::uint32_t> m_exit;   // edge -> the exit's place in its room
    std::vector<std::uint32_t> m_cost;   // per room: what entering it costs; 0 = never
    // Kept between searches so each does not allocate anew; a search
    // stamps what it touched.
    std::vector<std::uint32_t> m_distance;
    std::vector<std::uint32_t> m_stamp;
    std::vector<std::uint32_t> m_previous;
    std::uint32_t m_search = 0;
};
