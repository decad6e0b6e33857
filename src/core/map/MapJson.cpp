/*
 * Turns a RoomMap into the shared JSON text and back, and moves that text to and from files.
 * MapFromJson checks depth, syntax, format and version before it reads any room, then reads each
 * room through the helpers above, which fall back to an empty or zero value rather than fail.
 * WriteMapFile goes through a ".part" file and a rename. ReadMapFile loads the whole file after
 * checking its size and hands it to MapFromJson.
 */
#include "map/MapJson.h"

#include "gamedata/GameData.h"
#include "gamedata/Gmcp.h"
#include "map/RoomMessage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_set>

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "tarn32-map";
constexpr int kVersion = 1;
constexpr int kMaxDepth = 16;
// Notes are player text and get this larger bound; names, areas and exit directions use the
// RoomLimits bounds.
constexpr std::size_t kMaxNote = 4096;

// A missing key or a value that is not a string gives an empty string; a string goes through
// CleanMapText with `max` as its bound.
std::string text(const Json& room, const char* key, std::size_t max) {
    auto it = room.find(key);
    if (it == room.end() || !it->is_string())
        return {};
    return CleanMapText(it->get_ref<const std::string&>(), max);
}

// A missing key or no number gives 0; a number past ±RoomLimits::kMaxCoordinate becomes that
// bound, keeping its sign.
int coordinate(const Json& room, const char* key) {
    auto it = room.find(key);
    if (it == room.end())
        return 0;
    const auto n = GameNumber(GameJson(*it));
    return n ? static_cast<int>(std::clamp<long long>(*n, -RoomLimits::kMaxCoordinate,
                                                      RoomLimits::kMaxCoordinate))
             : 0;
}

// Only a JSON true counts: false, a missing key, the string "true" or the number 1 all give false.
bool flag(const Json& room, const char* key) {
    auto it = room.find(key);
    return it != room.end() && it->is_boolean() && it->get<bool>();
}

// Accepts exactly "#" and six hex digits in either case, such as "#FF8000"; "#f80", "ff8000" or
// "#ff80zz" give an empty string, which means the usual colour.
std::string colour(const Json& room) {
    std::string c = text(room, "colour", 7);
    const bool valid = c.size() == 7 && c[0] == '#' &&
                       std::all_of(c.begin() + 1, c.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
    return valid ? c : std::string();
}

} // namespace

// Rooms are written in the order map.Rooms() holds them, and exits in each room's own order;
// MapFromJson reads both back in the same order.
std::string MapToJson(const RoomMap& map) {
    Json rooms = Json::array();
    for (const MapRoom& room : map.Rooms()) {
        Json exits = Json::array();
        for (const MapExit& exit : room.exits)
            exits.push_back({{"direction", exit.direction}, {"to", exit.target}});
        rooms.push_back({{"id", room.id},
                         {"name", room.name},
                         {"area", room.area},
                         {"x", room.x},
                         {"y", room.y},
                         {"z", room.z},
                         {"gameCoordinates", room.gameCoordinates},
                         {"exits", std::move(exits)},
                         {"playerName", room.playerName},
                         {"note", room.note},
                         {"colour", room.colour},
                         {"avoid", room.avoid},
                         {"slow", room.slow}});
    }
    Json doc = {{"format", kFormat}, {"version", kVersion}, {"current", map.Current()},
                {"rooms", std::move(rooms)}};
    // Invalid UTF-8 (from an older file) is replaced rather than refused.
    return doc.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Each check has its own sentence in `error`: depth, JSON syntax, format name, version, then the
// rooms array. Past those the file is accepted, and a bad room or exit is dropped alone rather
// than failing the whole import.
MapImport MapFromJson(std::string_view input) {
    MapImport result;
    // The parser recurses; a file nested thousands deep must not exhaust the stack.
    if (JsonDepth(input) > kMaxDepth) {
        result.error = "It nests deeper than a map does.";
        return result;
    }
    Json doc;
    try {
        doc = Json::parse(input);
    } catch (const Json::parse_error& e) {
        result.error = "It is not valid JSON (at byte " + std::to_string(e.byte) + ").";
        return result;
    }
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != kFormat) {
        result.error = "It is not a Tarn32 map: \"format\" is not \"tarn32-map\".";
        return result;
    }
    auto version = doc.find("version");
    // The version must be a whole number of at least 1; the string "1", 0 or 1.5 is refused.
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() < 1) {
        result.error = "It has no valid \"version\".";
        return result;
    }
    if (version->get<long long>() > kVersion) {
        result.error = "It was written by a newer version of Tarn32.";
        return result;
    }
    auto rooms = doc.find("rooms");
    if (rooms == doc.end() || !rooms->is_array()) {
        result.error = "It has no list of \"rooms\".";
        return result;
    }
    std::unordered_set<RoomId> seen;
    for (const Json& item : *rooms) {
        // Once RoomMap::kMaxRooms rooms are read, each further entry is only counted in `skipped`.
        if (result.rooms.size() >= RoomMap::kMaxRooms) {
            ++result.skipped;
            continue;
        }
        // When `item` is not an object this default iterator is never compared or dereferenced,
        // since the test below stops at !item.is_object() first.
        auto id = item.is_object() ? item.find("id") : Json::const_iterator();
        if (!item.is_object() || id == item.end() || !id->is_number_integer() ||
            id->get<long long>() == 0 || !seen.insert(id->get<long long>()).second) {
            ++result.skipped;
            continue;
        }
        MapRoom room;
        room.id = id->get<long long>();
        room.name = text(item, "name", RoomLimits::kMaxName);
        room.area = text(item, "area", RoomLimits::kMaxName);
        room.x = coordinate(item, "x");
        room.y = coordinate(item, "y");
        room.z = coordinate(item, "z");
        room.gameCoordinates = flag(item, "gameCoordinates");
        room.playerName = text(item, "playerName", RoomLimits::kMaxName);
        room.note = text(item, "note", kMaxNote);
        room.colour = colour(item);
        room.avoid = flag(item, "avoid");
        room.slow = flag(item, "slow");
        if (auto exits = item.find("exits"); exits != item.end() && exits->is_array()) {
            for (const Json& exit : *exits) {
                // Exits past kMaxExitsPerRoom and entries that are not objects are dropped without
                // counting in `skipped`, which counts rooms only.
                if (room.exits.size() >= RoomLimits::kMaxExitsPerRoom || !exit.is_object())
                    continue;
                std::string direction = text(exit, "direction", RoomLimits::kMaxDirection);
                auto to = exit.find("to");
                // An exit with no usable direction is dropped; one without an integer "to" is kept
                // with target 0, an exit whose end is unknown.
                if (direction.empty())
                    continue;
                RoomId target = 0;
                if (to != exit.end() && to->is_number_integer())
                    target = to->get<long long>();
                room.exits.push_back({std::move(direction), target});
            }
        }
        result.rooms.push_back(std::move(room));
    }
    if (auto current = doc.find("current"); current != doc.end() && current->is_number_integer())
        result.current = current->get<long long>();
    return result;
}

std::string WriteMapFile(const std::string& path, const RoomMap& map) {
    // The data goes to "<path>.part" first; only a complete write is renamed over `path`, so an
    // earlier file survives a failed one.
    const std::string temporary = path + ".part";
    const std::string data = MapToJson(map);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Flushing before the check makes a write error show in the stream state here, not only
        // when the stream closes.
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            std::remove(temporary.c_str());
            return "The map could not be written to " + path + ": " + reason + ".";
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return "The map could not be written to " + path + ": " + reason + ".";
    }
    return {};
}

MapImport ReadMapFile(const std::string& path) {
    MapImport result;
    // Opening at the end (ate) lets tellg give the file's size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        result.error = "The map " + path + " could not be opened: " + std::strerror(errno) + ".";
        return result;
    }
    const auto size = static_cast<std::size_t>(in.tellg());
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxMapFile) {
        result.error = "The map " + path + " could not be read: it is larger than 512 MiB.";
        return result;
    }
    std::string data(size, '\0');
    in.seekg(0);
    in.read(data.data(), static_cast<std::streamsize>(size));
    if (!in) {
        result.error = "The map " + path + " could not be read.";
        return result;
    }
    result = MapFromJson(data);
    // The path is put in front so the sentence names the file.
    if (!result.error.empty())
        result.error = "The map " + path + " could not be read. " + result.error;
    return result;
}
