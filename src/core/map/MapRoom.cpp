#include "map/MapRoom.h"

// Returns the first exit that leads to `target`, or nullptr when none does.
const MapExit* MapRoom::FindExit(RoomId target) const {
    for (const MapExit& exit : exits) {
        if (exit.target == target)
            return &exit;
    }
    return nullptr;
}
