#pragma once

#include "map/MapLayout.h"
#include "map/MapRoom.h"
#include "map/RoomMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The map of one world: its rooms, where each is drawn, and the room the
// player stands in. Rooms come from the game's room messages (Apply), from
// the database and from imported files (Insert); the player's own marks
// change through the setters, which no room message undoes.
class RoomMap {
public:
    // Rooms the game can add; a hostile server must not fill the memory.
    static constexpr std::size_t kMaxRooms = 500000;

    // Adds the room or updates what the game says about it, and places it
    // when it is new. A new room without the game's coordinates is laid out
    // from its exits' directions, next to the room it was reached from.
    // Returns the room's number; 0 when the map is full and the room new.
    RoomId Apply(const RoomReport& report);
    // A room as stored, placed where it says.
    void Insert(MapRoom room);
    void Clear();

    const MapRoom* Find(RoomId id) const;
    const std::vector<MapRoom>& Rooms() const { return m_rooms; }
    std::size_t Size() const { return m_rooms.size(); }
    // The room's place in Rooms(); -1 when the map does not hold it.
    std::ptrdiff_t IndexOf(RoomId id) const;

    RoomId Current() const { return m_current; }
    void SetCurrent(RoomId id);

    // The player's marks. False when the map does not hold the room.
    bool SetPlayerName(RoomId id, std::string name);
    bool SetNote(RoomId id, std::string note);
    bool SetColour(RoomId id, std::string colour);
    bool SetAvoid(RoomId id, bool avoid);
    bool SetSlow(RoomId id, bool slow);

    // An exit whose room has no way straight back. Exits to rooms the map
    // does not know are not called one-way: the way back is not known yet.
    bool IsOneWay(const MapRoom& room, const MapExit& exit) const;

    // Rooms whose number is the text, then rooms whose shown name holds it
    // (any letter case), in the map's order; at most `max` of them.
    std::vector<RoomId> Search(std::string_view text, std::size_t max = 200) const;
    // Each area's name with its number of rooms, by name.
    std::vector<std::pair<std::string, std::size_t>> Areas() const;

    // Moves on with every change of rooms, exits or marks: views and the
    // path finder compare it with the one they last saw.
    std::uint64_t Revision() const { return m_revision; }
    // Rooms changed since the last call, for the database to write.
    std::vector<RoomId> TakeChanged();
    bool HasChanges() const { return !m_changed.empty(); }

private:
    MapRoom* edit(RoomId id);
    MapLayout::Cell placeWithoutCoordinates(const MapRoom& room) const;
    void touch(RoomId id);

    std::vector<MapRoom> m_rooms;
    std::unordered_map<RoomId, std::size_t> m_index;
    MapLayout m_layout;
    RoomId m_current = 0;
    std::uint64_t m_revision = 0;
    std::unordered_set<RoomId> m_changed;
};
