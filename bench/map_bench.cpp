// The map's costs on a world of 100 000 rooms: opening it from its file,
// a path between far rooms, a room message added as the player walks, and
// the memory the open map takes. Goals: load at most 1 s, a path at most
// 10 ms, a room from a message at most 0.1 ms, under 100 MB.

#include "map/MapStore.h"
#include "map/PathFinder.h"
#include "map/RoomMap.h"
#include "map/RoomMessage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr int kSide = 317; // 317 * 317 = 100 489 rooms
constexpr RoomId kRooms = RoomId{kSide} * kSide;

RoomId idAt(int x, int y) { return RoomId{y} * kSide + x + 1; }

// A grid of rooms with exits to their four neighbours, in areas of 10 000,
// as a large game's map is: names, some notes, every exit known.
RoomMap Grid() {
    RoomMap map;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            MapRoom room;
            room.id = idAt(x, y);
            room.name = "A winding path through the old forest " + std::to_string(room.id);
            room.area = "Area " + std::to_string(room.id / 10000);
            room.x = x;
            room.y = y;
            room.gameCoordinates = true;
            if (x > 0) room.exits.push_back({"west", idAt(x - 1, y)});
            if (x + 1 < kSide) room.exits.push_back({"east", idAt(x + 1, y)});
            if (y > 0) room.exits.push_back({"north", idAt(x, y - 1)});
            if (y + 1 < kSide) room.exits.push_back({"south", idAt(x, y + 1)});
            if (room.id % 97 == 0) room.note = "a note of the player's";
            room.slow = room.id % 501 == 0;
            map.Insert(std::move(room));
        }
    }
    map.TakeChanged();
    return map;
}

std::string g_stored; // the file to remove at the end, once written

const std::string& StoredGrid() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("tarn-map-bench-" + std::to_string(::getpid()) + ".map"))
                                  .string();
        std::string error;
        auto store = MapStore::Open(p, error);
        if (!store || !store->SaveAll(Grid()).empty())
            std::abort();
        g_stored = p;
        return p;
    }();
    return path;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_LoadMap100k(benchmark::State& state) {
    const std::string& path = StoredGrid();
    std::string error;
    auto store = MapStore::Open(path, error);
    long before = residentKb(), after = before;
    for (auto _ : state) {
        RoomMap map;
        before = residentKb();
        if (!store->Load(map).empty())
            state.SkipWithError("load failed");
        after = residentKb();
        benchmark::DoNotOptimize(map.Size());
    }
    state.counters["rooms"] = static_cast<double>(kRooms);
    state.counters["map_MB"] = static_cast<double>(after - before) / 1024.0;
}
BENCHMARK(BM_LoadMap100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Corner to corner and random pairs on an unchanged map.
void BM_Path100k(benchmark::State& state) {
    static const RoomMap map = Grid();
    PathFinder finder(map);
    std::mt19937 random(7);
    std::uniform_int_distribution<RoomId> pick(1, kRooms);
    finder.Find(1, kRooms); // the arrays of exits, built once per change
    std::size_t steps = 0;
    bool corner = true;
    for (auto _ : state) {
        const auto path = corner ? finder.Find(1, kRooms) : finder.Find(pick(random), pick(random));
        corner = !corner;
        steps += path ? path->size() : 0;
        benchmark::DoNotOptimize(path);
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Path100k)->Unit(benchmark::kMillisecond);

// The first path after the map changed: the exits are laid out anew.
void BM_PathAfterChange100k(benchmark::State& state) {
    static RoomMap map = Grid();
    PathFinder finder(map);
    bool slow = false;
    for (auto _ : state) {
        map.SetSlow(idAt(kSide / 2, kSide / 2), slow = !slow);
        benchmark::DoNotOptimize(finder.Find(1, kRooms));
    }
}
BENCHMARK(BM_PathAfterChange100k)->Unit(benchmark::kMillisecond);

// A GMCP Room.Info text read and put on a map of 100 000 rooms: each
// iteration is a new room, laid out from the room the player came from.
void BM_AddRoomFromMessage(benchmark::State& state) {
    static RoomMap map = Grid();
    map.SetCurrent(idAt(0, 0));
    RoomId next = kRooms + 1;
    for (auto _ : state) {
        const std::string json = R"({"num":)" + std::to_string(next) +
                                 R"(,"name":"A narrow ledge","area":"Cliffs","environment":"mountain",)"
                                 R"("exits":{"n":)" + std::to_string(next + 1) + R"(,"s":)" +
                                 std::to_string(next - 1) + R"(,"enter crack":0}})";
        const RoomMessageRead read = ReadGmcpRoom("Room.Info", json);
        map.SetCurrent(map.Apply(read.rooms.front()));
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddRoomFromMessage)->Unit(benchmark::kMicrosecond);

struct RemoveFile {
    ~RemoveFile() {
        std::error_code ec;
        if (g_stored.empty())
            return;
        for (const char* tail : {"", "-wal", "-shm"})
            std::filesystem::remove(g_stored + tail, ec);
    }
} removeFile;

} // namespace
