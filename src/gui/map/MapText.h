#pragma once

#include "map/PathFinder.h"
#include "map/RoomMap.h"

#include <QString>

#include <optional>
#include <vector>

// The map in sentences, for the text view and for speech.
namespace MapText {
// "Town square (1001), in Town." or that no room is known.
QString WhereAmI(const RoomMap& map);
// "Exits: north to Temple (1002); east, not mapped yet; ..."
QString Exits(const RoomMap& map);
// "Path to Temple (1002): north, north, east." or that none is known.
QString PathTo(const RoomMap& map, RoomId target,
               const std::optional<std::vector<PathStep>>& path);
QString RoomLabel(const MapRoom& room);
} // namespace MapText
