/*
 * Finds the cheapest paths with Dijkstra's algorithm over a compact copy of the map's exits.
 * refresh rebuilds that copy only when the map's revision has moved: the edges of room i lie in
 * m_target from m_first[i] up to m_first[i + 1], exits whose target is not on the map are left
 * out, and each room gets an entry cost. Find stamps each room it reaches with the search number,
 * so distances left from earlier searches count as unreached without clearing the arrays.
 */
#include "map/PathFinder.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

void PathFinder::refresh() {
    if (m_revision == m_map.Revision())
        return;
    m_revision = m_map.Revision();
    const auto& rooms = m_map.Rooms();
    m_first.assign(rooms.size() + 1, 0);
    m_target.clear();
    m_exit.clear();
    m_cost.resize(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        m_first[i] = static_cast<std::uint32_t>(m_target.size());
        const MapRoom& room = rooms[i];
        // Example: a plain room costs 1, a slow one kSlowCost = 5, an avoided one 0, which Find
        // reads as never passed through.
        m_cost[i] = room.avoid ? 0 : room.slow ? kSlowCost : 1;
        for (std::size_t e = 0; e < room.exits.size(); ++e) {
            const std::ptrdiff_t to = m_map.IndexOf(room.exits[e].target);
            if (to < 0)
                continue;
            m_target.push_back(static_cast<std::uint32_t>(to));
            m_exit.push_back(static_cast<std::uint32_t>(e));
        }
    }
    // The extra entry closes the last room's range, so m_first[room + 1] is valid for every room.
    m_first[rooms.size()] = static_cast<std::uint32_t>(m_target.size());
    m_distance.assign(rooms.size(), 0);
    m_previous.assign(rooms.size(), 0);
    m_stamp.assign(rooms.size(), 0);
    m_search = 0;
}

std::optional<std::vector<PathStep>> PathFinder::Find(RoomId from, RoomId to) {
    const std::ptrdiff_t start = m_map.IndexOf(from);
    const std::ptrdiff_t goal = m_map.IndexOf(to);
    if (start < 0 || goal < 0)
        return std::nullopt;
    if (start == goal)
        return std::vector<PathStep>{};
    refresh();
    // When the counter wraps to 0 every stamp is cleared, so a stamp from long ago cannot match a
    // new search number.
    if (++m_search == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_search = 1;
    }
    // Previous holds the edge that reached a room.
    using Entry = std::pair<std::uint32_t, std::uint32_t>; // distance, room
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    const auto s = static_cast<std::uint32_t>(start);
    const auto g = static_cast<std::uint32_t>(goal);
    m_stamp[s] = m_search;
    m_distance[s] = 0;
    queue.push({0, s});
    bool reached = false;
    while (!queue.empty()) {
        const auto [distance, room] = queue.top();
        queue.pop();
        // The queue may still hold an older entry for a room later reached more cheaply; only the
        // entry matching its recorded distance is expanded.
        if (distance != m_distance[room])
            continue;
        if (room == g) {
            reached = true;
            break;
        }
        // An avoided room ends a path but is never passed through.
        if (room != s && m_cost[room] == 0)
            continue;
        for (std::uint32_t edge = m_first[room]; edge < m_first[room + 1]; ++edge) {
            const std::uint32_t next = m_target[edge];
            // Entering an avoided room costs 1 when it is the goal, so a path may end there;
            // otherwise the edge is skipped.
            const std::uint32_t step = m_cost[next] == 0 ? (next == g ? 1 : 0) : m_cost[next];
            if (step == 0)
                continue;
            const std::uint32_t d = distance + step;
            // A room not stamped by this search counts as unreached, whatever m_distance still
            // holds for it.
            if (m_stamp[next] == m_search && m_distance[next] <= d)
                continue;
            m_stamp[next] = m_search;
            m_distance[next] = d;
            m_previous[next] = edge;
            queue.push({d, next});
        }
    }
    if (!reached)
        return std::nullopt;
    // Walk back from the goal: the edge that reached a room lies between its
    // room's m_first and the next room's, found by a search.
    std::vector<PathStep> steps;
    const auto& rooms = m_map.Rooms();
    for (std::uint32_t room = g; room != s;) {
        const std::uint32_t edge = m_previous[room];
        const auto owner = static_cast<std::uint32_t>(
            std::upper_bound(m_first.begin(), m_first.end(), edge) - m_first.begin() - 1);
        // Each step names the exit as its owner room holds it, and the room it reaches; steps are
        // gathered from the goal back and reversed below.
        steps.push_back({rooms[owner].exits[m_exit[edge]].direction, rooms[room].id});
        room = owner;
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}
