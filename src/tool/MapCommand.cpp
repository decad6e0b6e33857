/*
 * Reads a world map, from either a SQLite map store or an exported JSON file, into a RoomMap, then
 * answers one of three queries on it. run parses the whole command line before loading, so a
 * malformed command fails without touching the file. summary, find and path then read the loaded
 * map: room lookups go through RoomMap::Search, and path output is built from PathFinder's steps
 * with the default speedwalk keys. Diagnostics go to standard error and results to standard
 * output.
 */
#include "Commands.h"

#include "map/MapJson.h"
#include "map/MapStore.h"
#include "map/PathFinder.h"
#include "map/WalkCommands.h"
#include "model/Rules.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

int run(const std::vector<std::string>& args);

const Command kMap = {
    "map", "summarise a world's map, find rooms, print paths",
    "usage: tarnctl map FILE summary\n"
    "       tarnctl map FILE find TEXT\n"
    "       tarnctl map FILE path FROM TO [--prefix PREFIX]\n\n"
    "FILE is a world's map (Maps/<world>.map beside the world list) or a map\n"
    "exported as JSON.\n"
    "summary: the number of rooms and exits, the current room and each area\n"
    "  with its number of rooms.\n"
    "find: the rooms whose number is TEXT or whose name holds it (any letter\n"
    "  case), one a line: number, name and area, separated by tabs.\n"
    "path: the shortest known way from room FROM to room TO (numbers, or a\n"
    "  text that finds the room), as the moves to send and as a speedwalk\n"
    "  with the default speedwalk keys (N S E W U D) and PREFIX (by default\n"
    "  /w). Moves no key spells stand as commands of their own, separated\n"
    "  by commas.\n\n"
    "Exit status: 0 done, 1 the map could not be read or no such room or\n"
    "path, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kMap);

bool isDatabase(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    // All 16 bytes must be read; a shorter file leaves the stream failed and is treated as a JSON
    // map. Only the first 15 bytes are compared, against the header text SQLite databases begin
    // with.
    return in && std::string(head, 15) == "SQLite format 3";
}

bool load(const std::string& path, RoomMap& map) {
    if (!std::filesystem::is_regular_file(path)) {
        std::fprintf(stderr, "tarnctl map: no map file %s\n", path.c_str());
        return false;
    }
    if (isDatabase(path)) {
        std::string error;
        auto store = MapStore::Open(path, error);
        // An empty error string after Open and Load means success. Load is tried only when Open
        // gave a store; otherwise error keeps whatever Open put there.
        if (store)
            error = store->Load(map);
        if (!error.empty()) {
            std::fprintf(stderr, "tarnctl map: %s\n", error.c_str());
            return false;
        }
        return true;
    }
    MapImport read = ReadMapFile(path);
    if (!read.error.empty()) {
        std::fprintf(stderr, "tarnctl map: %s\n", read.error.c_str());
        return false;
    }
    for (MapRoom& room : read.rooms)
        map.Insert(std::move(room));
    // The current room is set only after every room from the file has been inserted.
    map.SetCurrent(read.current);
    return true;
}

// A room by number, else the first whose name holds the text.
const MapRoom* findRoom(const RoomMap& map, const std::string& text) {
    // Asking Search for at most one result gives the single room that the path action starts or
    // ends at.
    const auto found = map.Search(text, 1);
    if (found.empty()) {
        std::fprintf(stderr, "tarnctl map: no room is %s\n", text.c_str());
        return nullptr;
    }
    return map.Find(found.front());
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

int summary(const RoomMap& map) {
    std::size_t exits = 0, oneWay = 0, unknown = 0;
    for (const MapRoom& room : map.Rooms()) {
        for (const MapExit& exit : room.exits) {
            ++exits;
            // An exit whose target is not in the map counts as leading to an unmapped room and is
            // never tested for being one-way, so the two counts do not overlap.
            if (!map.Find(exit.target))
                ++unknown;
            else if (map.IsOneWay(room, exit))
                ++oneWay;
        }
    }
    std::printf("Rooms: %zu\nExits: %zu (%zu one-way, %zu to rooms not yet mapped)\n", map.Size(),
                exits, oneWay, unknown);
    if (const MapRoom* current = map.Find(map.Current()))
        std::printf("Current room: %lld %s\n", current->id, current->ShownName().c_str());
    else
        std::printf("Current room: none\n");
    std::printf("Areas:\n");
    for (const auto& [area, count] : map.Areas())
        std::printf("  %s: %zu\n", area.empty() ? "(no area)" : area.c_str(), count);
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return UsageError(kMap, "a map file and what to do are needed");
    const std::string& what = args[1];
    std::string prefix = "/w";
    std::vector<std::string> rest;
    // --prefix may appear anywhere after the action and is removed before counting. For example,
    // "FILE path 12 40 --prefix go" leaves rest = {12, 40} and prefix "go".
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--prefix") {
            if (i + 1 >= args.size())
                return UsageError(kMap, "--prefix needs a value");
            prefix = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    // Maps each action to its expected count of remaining arguments; 99 marks an unknown action.
    const std::size_t wanted = what == "summary" ? 0 : what == "find" ? 1 : what == "path" ? 2 : 99;
    if (wanted == 99)
        return UsageError(kMap, "unknown action '" + what + "'");
    if (rest.size() != wanted)
        return UsageError(kMap, "wrong number of arguments for " + what);
    RoomMap map;
    if (!load(args[0], map))
        return 1;
    if (what == "summary")
        return summary(map);
    if (what == "find") {
        // Passing the map size as the limit lists every match rather than just the first.
        const auto found = map.Search(rest[0], map.Size());
        for (RoomId id : found) {
            const MapRoom* room = map.Find(id);
            std::printf("%lld\t%s\t%s\n", id, room->ShownName().c_str(), room->area.c_str());
        }
        if (found.empty())
            std::fprintf(stderr, "tarnctl map: no room is %s\n", rest[0].c_str());
        return found.empty() ? 1 : 0;
    }
    const MapRoom* from = findRoom(map, rest[0]);
    const MapRoom* to = findRoom(map, rest[1]);
    // Both ends are looked up before giving up, so each room that cannot be found gets its own
    // message.
    if (!from || !to)
        return 1;
    PathFinder finder(map);
    const auto path = finder.Find(from->id, to->id);
    if (!path) {
        std::fprintf(stderr, "tarnctl map: no known way leads from %lld to %lld\n", from->id, to->id);
        return 1;
    }
    // The built-in default speedwalk keys are used, not a world's own set, as the help text
    // states.
    CSpeedWalkArray keys("Default");
    keys.FillWithDefaults();
    std::printf("From: %lld %s\nTo: %lld %s\nSteps: %zu\n", from->id, from->ShownName().c_str(),
                to->id, to->ShownName().c_str(), path->size());
    std::printf("Directions: %s\n", joined(StepCommands(*path)).c_str());
    std::printf("Speedwalk: %s\n",
                joined(SpeedwalkCommands(*path, prefix, UsableSpeedwalkKeys(&keys))).c_str());
    return 0;
}

} // namespace
