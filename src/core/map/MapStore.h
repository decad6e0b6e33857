#pragma once

#include "map/RoomMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// The map of one world on disk: an SQLite database. Every write is one
// transaction over a write-ahead log, so a crash or a kill in the middle
// of one leaves the map as it was before that write, never half of it.
// Errors are returned as sentences (empty when all went well); a damaged
// or foreign file is reported and left as it is.
class MapStore {
public:
    ~MapStore();
    MapStore(const MapStore&) = delete;
    MapStore& operator=(const MapStore&) = delete;

    // Opens the database, creating it (and its folder) when it is not there.
    static std::unique_ptr<MapStore> Open(const std::string& path, std::string& error);

    // Reads every room and the current room into `map`, which is cleared
    // first. The map's list of changes is empty afterwards.
    std::string Load(RoomMap& map);
    // Writes the rooms `changed` names as the map holds them now, and the
    // current room.
    std::string Save(const RoomMap& map, const std::vector<RoomId>& changed);
    // Writes the whole map in place of what the file held.
    std::string SaveAll(const RoomMap& map);

    const std::string& Path() const { return m_path; }

private:
    MapStore(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}
    std::string writeRooms(const RoomMap& map, const std::vector<RoomId>* changed);
    std::string failure(std::string_view what) const;

    sqlite3* m_db;
    std::string m_path;
};

// Where a world's map lives: the folder "Maps" beside the world list, and
// a file named after the world, cleaned so that no name leads elsewhere.
std::string MapFilePath(const std::string& worldListPath, std::string_view worldName);
