/*
 * Keeps one world's map in an SQLite file with three tables: rooms, exits keyed by room and
 * position, and a key-value state table holding the current room. Open prepares the file and
 * refuses a newer schema. Load reads everything in one read transaction and joins exits to rooms
 * in a single pass. Save and SaveAll both go through writeRooms, which writes either the named
 * rooms or the whole map in one transaction and rolls back on any failure. Statement wraps a
 * prepared statement so every early return finalises it.
 */
#include "map/MapStore.h"

#include "gamedata/MediaCommand.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace {

// Stored in the file's user_version; Open refuses a file whose number is higher.
constexpr int kSchema = 1;

// IF NOT EXISTS lets Open run this on every open, for a new file and an existing one alike. Exits
// keep `position` so a room's exits load in the order it held them.
constexpr const char* kCreate = R"(
CREATE TABLE IF NOT EXISTS rooms(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL, area TEXT NOT NULL,
    x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,
    game_coordinates INTEGER NOT NULL,
    player_name TEXT NOT NULL, note TEXT NOT NULL, colour TEXT NOT NULL,
    avoid INTEGER NOT NULL, slow INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS exits(
    room INTEGER NOT NULL, position INTEGER NOT NULL,
    direction TEXT NOT NULL, target INTEGER NOT NULL,
    PRIMARY KEY(room, position)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
)";

// A prepared statement, finalised when it goes.
class Statement {
public:
    // m_ok records whether preparation succeeded; callers check Ok before stepping, and
    // sqlite3_finalize accepts the null statement a failed prepare leaves.
    Statement(sqlite3* db, const char* sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_ok; }
    sqlite3_stmt* operator*() const { return m_stmt; }
    // With SQLITE_STATIC SQLite does not copy the text, so `s` must stay alive and unchanged until
    // the statement has run.
    void Text(int i, const std::string& s) { sqlite3_bind_text(m_stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC); }
    void Int(int i, long long v) { sqlite3_bind_int64(m_stmt, i, v); }
    // Runs a statement that returns no rows and makes it ready again.
    bool Run() {
        const int rc = sqlite3_step(m_stmt);
        // Resetting right after the step lets the same statement be bound and run again for the
        // next room or exit.
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

// A NULL column gives a null pointer, which becomes an empty string; the length from
// sqlite3_column_bytes keeps any embedded zero bytes.
std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

} // namespace

std::string MapFilePath(const std::string& worldListPath, std::string_view worldName) {
    const std::filesystem::path list(worldListPath);
    // For example <folder of the world list>/Maps/<name from WorldMediaFolderName>.map.
    return (list.parent_path() / "Maps" / (WorldMediaFolderName(worldName) + ".map")).string();
}

MapStore::~MapStore() { sqlite3_close(m_db); }

std::string MapStore::failure(std::string_view what) const {
    return "The map " + m_path + " could not be " + std::string(what) + ": " + sqlite3_errmsg(m_db);
}

std::unique_ptr<MapStore> MapStore::Open(const std::string& path, std::string& error) {
    error.clear();
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The store is built even when opening failed so failure() can read SQLite's message from the
    // handle, and its destructor closes that handle.
    std::unique_ptr<MapStore> store(new MapStore(db, path));
    if (rc != SQLITE_OK) {
        error = store->failure("opened");
        return nullptr;
    }
    // A lock held by another connection is waited on for up to 2000 ms before a call fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    // Reading the schema version is the first read of the file: a file that
    // is not a database fails here, before anything is written to it.
    int schema = 0;
    {
        Statement version(db, "PRAGMA user_version");
        if (!version.Ok() || sqlite3_step(*version) != SQLITE_ROW) {
            error = store->failure("read");
            return nullptr;
        }
        schema = sqlite3_column_int(*version, 0);
    }
    // Nothing has been written yet, so a file from a newer schema is left untouched.
    if (schema > kSchema) {
        error = "The map " + path + " was written by a newer version of Tarn32 and was left as it is.";
        return nullptr;
    }
    // NORMAL with a write-ahead log never corrupts the file; a power cut can
    // at most lose the last transactions.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK ||
        (schema < kSchema &&
         sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr) != SQLITE_OK)) {
        // The tables are created before user_version is set, so the version is only raised on a
        // file that already has them.
        error = store->failure("opened");
        return nullptr;
    }
    return store;
}

std::string MapStore::Load(RoomMap& map) {
    // Clearing first means a failed load leaves `map` empty, never half old and half new.
    map.Clear();
    Statement rooms(m_db, "SELECT id, name, area, x, y, z, game_coordinates, player_name, note, "
                          "colour, avoid, slow FROM rooms ORDER BY id");
    Statement exits(m_db, "SELECT room, direction, target FROM exits ORDER BY room, position");
    Statement state(m_db, "SELECT value FROM state WHERE key='current'");
    if (!rooms.Ok() || !exits.Ok() || !state.Ok())
        return failure("read");
    // Both under one read transaction, so a writer in between cannot pair
    // new exits with old rooms.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure("read");
    std::vector<MapRoom> all;
    int rc;
    while ((rc = sqlite3_step(*rooms)) == SQLITE_ROW) {
        MapRoom room;
        room.id = sqlite3_column_int64(*rooms, 0);
        room.name = columnText(*rooms, 1);
        room.area = columnText(*rooms, 2);
        room.x = sqlite3_column_int(*rooms, 3);
        room.y = sqlite3_column_int(*rooms, 4);
        room.z = sqlite3_column_int(*rooms, 5);
        room.gameCoordinates = sqlite3_column_int(*rooms, 6) != 0;
        room.playerName = columnText(*rooms, 7);
        room.note = columnText(*rooms, 8);
        room.colour = columnText(*rooms, 9);
        room.avoid = sqlite3_column_int(*rooms, 10) != 0;
        room.slow = sqlite3_column_int(*rooms, 11) != 0;
        all.push_back(std::move(room));
    }
    // Exits come sorted by room as rooms do: one pass joins them.
    std::size_t i = 0;
    if (rc == SQLITE_DONE) {
        for (rc = sqlite3_step(*exits); rc == SQLITE_ROW; rc = sqlite3_step(*exits)) {
            const RoomId owner = sqlite3_column_int64(*exits, 0);
            while (i < all.size() && all[i].id < owner)
                ++i;
            if (i == all.size() || all[i].id != owner)
                continue;
            all[i].exits.push_back({columnText(*exits, 1), sqlite3_column_int64(*exits, 2)});
        }
    }
    RoomId current = 0;
    // The state row is read only when both earlier reads finished; with no row the current room
    // stays 0.
    if (rc == SQLITE_DONE && sqlite3_step(*state) == SQLITE_ROW)
        current = sqlite3_column_int64(*state, 0);
    // COMMIT runs on failure too, so the connection is never left inside the read transaction.
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_DONE)
        return failure("read");
    // Rooms enter the map only after every read succeeded.
    for (MapRoom& room : all)
        map.Insert(std::move(room));
    map.SetCurrent(current);
    // The rooms just inserted are not changes waiting to be saved, so the change list is emptied.
    map.TakeChanged();
    return {};
}

std::string MapStore::writeRooms(const RoomMap& map, const std::vector<RoomId>* changed) {
    Statement putRoom(m_db, "INSERT OR REPLACE INTO rooms VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement dropExits(m_db, "DELETE FROM exits WHERE room=?");
    Statement putExit(m_db, "INSERT INTO exits VALUES(?,?,?,?)");
    Statement putCurrent(m_db, "INSERT OR REPLACE INTO state VALUES('current', ?)");
    if (!putRoom.Ok() || !dropExits.Ok() || !putExit.Ok() || !putCurrent.Ok())
        return failure("written");
    // IMMEDIATE takes the write lock at BEGIN, so a busy file fails here, before any row is
    // touched.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure("written");
    bool ok = true;
    // SaveAll empties both tables and then writes every room, so rooms no longer in the map leave
    // the file.
    if (!changed)
        ok = sqlite3_exec(m_db, "DELETE FROM exits; DELETE FROM rooms;", nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    auto write = [&](const MapRoom& room) {
        putRoom.Int(1, room.id);
        putRoom.Text(2, room.name);
        putRoom.Text(3, room.area);
        putRoom.Int(4, room.x);
        putRoom.Int(5, room.y);
        putRoom.Int(6, room.z);
        putRoom.Int(7, room.gameCoordinates);
        putRoom.Text(8, room.playerName);
        putRoom.Text(9, room.note);
        putRoom.Text(10, room.colour);
        putRoom.Int(11, room.avoid);
        putRoom.Int(12, room.slow);
        // Save replaces the room's row and deletes its old exits; SaveAll has just emptied the
        // table, so it needs no delete. Positions restart at 0 for each room.
        bool done = putRoom.Run();
        if (changed) {
            dropExits.Int(1, room.id);
            done = dropExits.Run() && done;
        }
        // Each exit is written only while every earlier step for this room succeeded.
        for (std::size_t e = 0; e < room.exits.size() && done; ++e) {
            putExit.Int(1, room.id);
            putExit.Int(2, static_cast<long long>(e));
            putExit.Text(3, room.exits[e].direction);
            putExit.Int(4, room.exits[e].target);
            done = putExit.Run();
        }
        return done;
    };
    if (changed) {
        for (RoomId id : *changed) {
            if (!ok)
                break;
            // An id the map no longer finds is passed over.
            if (const MapRoom* room = map.Find(id))
                ok = write(*room);
        }
    } else {
        for (const MapRoom& room : map.Rooms()) {
            if (!ok)
                break;
            ok = write(room);
        }
    }
    if (ok) {
        putCurrent.Int(1, map.Current());
        ok = putCurrent.Run();
    }
    if (!ok || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message is taken before ROLLBACK, so it describes the step that failed rather than
        // the rollback.
        std::string error = failure("written");
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    return {};
}

std::string MapStore::Save(const RoomMap& map, const std::vector<RoomId>& changed) {
    return writeRooms(map, &changed);
}

std::string MapStore::SaveAll(const RoomMap& map) { return writeRooms(map, nullptr); }
