#pragma once

#include "map/RoomMap.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The map as a JSON file that players share:
//   {"format": "tarn32-map", "version": 1, "current": 1001,
//    "rooms": [{"id": 1001, "name": "...", "area": "...", "x": 0, "y": 0, "z": 0,
//               "gameCoordinates": true,
//               "exits": [{"direction": "n", "to": 1002}],
//               "playerName": "", "note": "", "colour": "#ff8000",
//               "avoid": false, "slow": false}]}
// Only "id" is needed in a room; the rest has defaults.
std::string MapToJson(const RoomMap& map);

struct MapImport {
    std::vector<MapRoom> rooms;
    RoomId current = 0;
    std::size_t skipped = 0; // rooms left out: no number, a number seen before, or not an object
    std::string error;       // why the file could not be read at all; empty when it could
};

// A file from someone else is read with the bounds of a game's messages:
// names, exits and coordinates are cut to the same limits.
MapImport MapFromJson(std::string_view text);

// Writes the map to a new file beside `path` and then puts it in its place,
// so a failed write leaves any earlier file whole. The error as a sentence,
// empty when it was written.
std::string WriteMapFile(const std::string& path, const RoomMap& map);
// Reads a map file; files larger than kMaxMapFile are refused.
MapImport ReadMapFile(const std::string& path);

inline constexpr std::size_t kMaxMapFile = 512u * 1024 * 1024;
