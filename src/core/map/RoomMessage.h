#pragma once

#include "gamedata/GameData.h"
#include "map/MapRoom.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What one room message says about one room, read from the shapes games
// use for GMCP Room.Info and MSDP ROOM.
struct RoomReport {
    RoomId id = 0;
    std::string name;
    std::string area;
    std::vector<MapExit> exits;
    bool hasCoordinates = false;
    int x = 0;
    int y = 0;
    int z = 0;
};

struct RoomMessageRead {
    std::vector<RoomReport> rooms;
    // What was wrong or cut, in words; empty when nothing was.
    std::string problem;
};

// Bounds on what a server can make the map hold: the room data comes from
// the game and a hostile one could send anything.
namespace RoomLimits {
inline constexpr std::size_t kMaxRoomsPerMessage = 100;
inline constexpr std::size_t kMaxExitsPerRoom = 64;
inline constexpr std::size_t kMaxName = 200;      // bytes of a room's or area's name
inline constexpr std::size_t kMaxDirection = 40;  // bytes of an exit's name
inline constexpr int kMaxCoordinate = 1000000;    // game coordinates beyond are held here
} // namespace RoomLimits

// Reads one message's value: a room object, or an array of them. Keys are
// found without regard to case, so "VNUM" (MSDP) and "vnum" read alike.
// Numbers may come as text ("1234"). A room without a number gets one
// made from its area, name and exit names (negative, so it never meets a
// game's number): walking back into it finds the same room.
RoomMessageRead ReadRoomMessage(const GameJson& value);

// A GMCP message, when it is a room message ("Room.Info", any letter case):
// its JSON text read with the game data's bounds. Other messages read as no
// rooms.
RoomMessageRead ReadGmcpRoom(std::string_view name, std::string_view json);

// The same for MSDP: the tree's "MSDP" object holds a ROOM table, or the
// separate variables ROOM_VNUM, ROOM_NAME, ROOM_AREA and ROOM_EXITS that
// some servers send instead.
RoomMessageRead ReadMsdpRoom(const GameJson& msdp);

// Names, areas and exit names as the map keeps them: control characters
// become spaces and the text is cut at `max` bytes, never inside a UTF-8
// character.
std::string CleanMapText(std::string_view text, std::size_t max);
