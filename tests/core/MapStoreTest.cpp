/*
 * Checks MapStore, the SQLite file holding one world's map. Save writes only the rooms that
 * TakeChanged returns, SaveAll replaces the whole content, and Load replaces whatever a RoomMap
 * held. A file that is not a database is reported and left unchanged, MapFilePath keeps every
 * world's map inside one Maps folder, and a writer killed at random must leave a map made only of
 * whole saves.
 */
#include "MapTestRooms.h"
#include "ScratchDir.h"

#include "map/MapStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class MapStoreTest : public ScratchDirTest {};

// The same two rooms used by the JSON test: coordinates, an exit to 0, UTF-8 text, and every
// per-room setting.
RoomMap Sample() {
    RoomMap map;
    map.SetCurrent(map.Apply(TestRoomAt(1, {{"n", 2}, {"enter portal", 0}}, -3, 7, 1)));
    map.SetCurrent(map.Apply(TestRoom(2, {{"s", 1}}, "Tower \xc3\xa9tage", "Keep")));
    map.SetPlayerName(2, "Lookout");
    map.SetNote(1, "quest giver");
    map.SetColour(1, "#00ff80");
    map.SetAvoid(2, true);
    map.SetSlow(1, true);
    return map;
}

// Compares room count, the current room, every field, and the exits in order.
void ExpectSameRooms(const RoomMap& a, const RoomMap& b) {
    ASSERT_EQ(a.Size(), b.Size());
    EXPECT_EQ(a.Current(), b.Current());
    for (const MapRoom& r : a.Rooms()) {
        SCOPED_TRACE(r.id);
        const MapRoom* s = b.Find(r.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, r.name);
        EXPECT_EQ(s->area, r.area);
        EXPECT_EQ(std::tie(s->x, s->y, s->z, s->gameCoordinates),
                  std::tie(r.x, r.y, r.z, r.gameCoordinates));
        EXPECT_EQ(std::tie(s->playerName, s->note, s->colour, s->avoid, s->slow),
                  std::tie(r.playerName, r.note, r.colour, r.avoid, r.slow));
        ASSERT_EQ(s->exits.size(), r.exits.size());
        for (std::size_t i = 0; i < r.exits.size(); ++i) {
            EXPECT_EQ(s->exits[i].direction, r.exits[i].direction);
            EXPECT_EQ(s->exits[i].target, r.exits[i].target);
        }
    }
}

TEST_F(MapStoreTest, RoundTripOfChangesAndOfTheWholeMap) {
    RoomMap map = Sample();
    std::string error;
    {
        auto store = MapStore::Open(Path("Maps/world.map"), error);
        ASSERT_TRUE(store) << error;
        // TakeChanged hands over the rooms changed so far, so the second Save carries only room 2
        // and the current room.
        EXPECT_EQ(store->Save(map, map.TakeChanged()), "");
        // A later change of one room: only it is written again.
        map.Apply(TestRoom(2, {{"s", 1}, {"u", 3}}, "Tower top", "Keep"));
        map.SetCurrent(1);
        EXPECT_EQ(store->Save(map, map.TakeChanged()), "");
    }
    auto store = MapStore::Open(Path("Maps/world.map"), error);
    ASSERT_TRUE(store) << error;
    RoomMap loaded;
    // Room 50 must be gone after Load, since loading replaces the map.
    loaded.Apply(TestRoom(50, {})); // what the map held before is replaced
    ASSERT_EQ(store->Load(loaded), "");
    ExpectSameRooms(map, loaded);
    // A loaded map starts with no pending changes.
    EXPECT_FALSE(loaded.HasChanges());

    RoomMap smaller;
    smaller.Apply(TestRoom(7, {}));
    // After SaveAll only room 7 remains in the file.
    ASSERT_EQ(store->SaveAll(smaller), "");
    ASSERT_EQ(store->Load(loaded), "");
    ExpectSameRooms(smaller, loaded);
}

TEST_F(MapStoreTest, ADamagedFileIsReportedAndLeftAlone) {
    // The text is long enough that a database could not read it as one of its own files; the bytes
    // must stay exactly as written.
    const std::string junk = "This is not a database, but the player's own file.\n" + std::string(3000, 'x');
    WriteBytes(Path("junk.map"), junk);
    std::string error;
    EXPECT_FALSE(MapStore::Open(Path("junk.map"), error));
    EXPECT_NE(error.find(Path("junk.map")), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(Path("junk.map")), junk);
}

TEST_F(MapStoreTest, MapFilesSitBesideTheWorldListOnePerWorld) {
    // The map goes in a Maps folder beside the world list, named after the world with ".map".
    EXPECT_EQ(MapFilePath("/home/p/WorldLis.mud", "Dune"), "/home/p/Maps/Dune.map");
    const std::string sneaky = MapFilePath("/home/p/WorldLis.mud", "../../etc/passwd");
    EXPECT_EQ(sneaky.rfind("/home/p/Maps/", 0), 0u) << sneaky;
    // "/home/p/Maps/" is 13 bytes long, so no slash from byte 13 on means the name did not add any
    // folder.
    EXPECT_EQ(sneaky.find('/', 13), std::string::npos) << sneaky;
    // Two names that differ only in characters that are cleaned away still give different files.
    EXPECT_NE(MapFilePath("/p/W.mud", "Dune?"), MapFilePath("/p/W.mud", "Dune!"));
}

// Each write adds a batch of rooms of three exits each; a write cut short
// would leave a batch in part or a room without all its exits.
constexpr int kBatch = 50;

// Runs in the forked child: it adds rooms in batches of kBatch and saves after each batch, and
// never returns; exit codes 3 and 4 mark a failed open or save.
[[noreturn]] void WriteForever(const std::string& path) {
    std::string error;
    auto store = MapStore::Open(path, error);
    if (!store)
        _exit(3);
    RoomMap map;
    for (RoomId next = 1;; next += kBatch) {
        for (RoomId id = next; id < next + kBatch; ++id)
            map.Apply(TestRoom(id, {{"n", id + 1}, {"s", id - 1}, {"note " + std::string(200, 'z'), id}}));
        if (!store->Save(map, map.TakeChanged()).empty())
            _exit(4);
    }
}

// Three rounds with sleeps of 150, 220 and 290 ms; each new writer opens the same file and saves
// rooms from id 1 again.
TEST_F(MapStoreTest, AWriterKilledMidWriteLeavesAReadableMap) {
    const std::string path = Path("crash.map");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            WriteForever(path);
        // Let it write for a while: kill it at a time that has nothing to
        // do with its transactions.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
        // SIGKILL stops the child at once, with no chance to close the database.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A signal status shows the writer was killed and did not stop on error code 3 or 4.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        std::string error;
        auto store = MapStore::Open(path, error);
        ASSERT_TRUE(store) << error;
        RoomMap map;
        ASSERT_EQ(store->Load(map), "");
        EXPECT_GT(map.Size(), 0u);
        // A count that is a whole number of batches, with every room holding three exits, shows
        // each save was kept whole or not at all.
        EXPECT_EQ(map.Size() % kBatch, 0u);
        for (const MapRoom& r : map.Rooms())
            ASSERT_EQ(r.exits.size(), 3u) << r.id;
        // SQLite's own integrity check is run on the file directly, apart from MapStore.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
    }
}

} // namespace
