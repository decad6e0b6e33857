/*
 * Checks the JSON map format: WriteMapFile and ReadMapFile carry every room field through a round
 * trip, and MapFromJson reports damaged files with a message and no rooms. Rooms that are unusable
 * are counted in skipped while other fields are cut to limits or dropped. A write that cannot
 * finish leaves the earlier file as it was. Reading returns a MapImport holding the error text,
 * the skipped count, the current room and the rooms.
 */
#include "MapTestRooms.h"
#include "ScratchDir.h"

#include "map/MapJson.h"

#include <gtest/gtest.h>

namespace {

class MapJsonTest : public ScratchDirTest {};

TEST_F(MapJsonTest, ExportAndImportKeepEverything) {
    RoomMap map;
    // Room 1 has coordinates and an exit whose target is 0, so an unknown target must survive the
    // trip too.
    map.SetCurrent(map.Apply(TestRoomAt(1, {{"n", 2}, {"enter portal", 0}}, -3, 7, 1)));
    // The name holds UTF-8 bytes, so non-ASCII text must come back unchanged.
    map.SetCurrent(map.Apply(TestRoom(2, {{"s", 1}}, "Tower \xc3\xa9tage", "Keep")));
    map.SetPlayerName(2, "Lookout");
    map.SetNote(1, "quest giver");
    map.SetColour(1, "#00ff80");
    map.SetAvoid(2, true);
    map.SetSlow(1, true);
    ASSERT_EQ(WriteMapFile(Path("shared.json"), map), "");
    const MapImport read = ReadMapFile(Path("shared.json"));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.skipped, 0u);
    // The current room is the last one set, room 2.
    EXPECT_EQ(read.current, 2);
    ASSERT_EQ(read.rooms.size(), 2u);
    RoomMap back;
    // The read rooms are put into a fresh map so they can be looked up by id.
    for (const MapRoom& r : read.rooms)
        back.Insert(r);
    for (const MapRoom& r : map.Rooms()) {
        const MapRoom* s = back.Find(r.id);
        ASSERT_NE(s, nullptr);
        // Every stored field is compared at once; exits are compared in their original order.
        EXPECT_EQ(std::tie(s->name, s->area, s->x, s->y, s->z, s->gameCoordinates, s->playerName,
                           s->note, s->colour, s->avoid, s->slow),
                  std::tie(r.name, r.area, r.x, r.y, r.z, r.gameCoordinates, r.playerName, r.note,
                           r.colour, r.avoid, r.slow));
        ASSERT_EQ(s->exits.size(), r.exits.size());
        for (std::size_t i = 0; i < r.exits.size(); ++i)
            EXPECT_EQ(std::tie(s->exits[i].direction, s->exits[i].target),
                      std::tie(r.exits[i].direction, r.exits[i].target));
    }
}

TEST_F(MapJsonTest, DamagedFilesSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::string text;
        const char* error; // a part of the message
    };
    // Each error only needs to contain the given text; the deep nesting case expects a
    // nesting-depth message rather than a failure of the parser.
    const Case cases[] = {
        {"cut off", R"({"format":"tarn32-map","version":1,"rooms":[{"id":1,)", "not valid JSON (at byte"},
        {"empty", "", "not valid JSON"},
        {"another kind of file", R"({"worlds":[]})", "not a Tarn32 map"},
        {"from a newer version", R"({"format":"tarn32-map","version":9,"rooms":[]})", "newer version"},
        {"no version", R"({"format":"tarn32-map","rooms":[]})", "no valid \"version\""},
        {"rooms not a list", R"({"format":"tarn32-map","version":1,"rooms":{}})", "no list of \"rooms\""},
        {"nested to exhaust the stack", std::string(100000, '[') + std::string(100000, ']'), "nests deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapImport read = MapFromJson(c.text);
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        EXPECT_TRUE(read.rooms.empty());
    }
    // An error for a missing file names the path that was asked for.
    const MapImport missing = ReadMapFile(Path("none.json"));
    EXPECT_NE(missing.error.find(Path("none.json")), std::string::npos) << missing.error;
}

// Four entries are skipped: the second id 1, the room without an id, id 0, and the string; the
// "current" value "x" is not a number, so current reads as 0.
TEST_F(MapJsonTest, BadRoomsAreSkippedAndOthersBounded) {
    const std::string text = R"({"format":"tarn32-map","version":1,"current":"x","rooms":[
        {"id":1,"name":"ok","exits":[{"direction":"n","to":2},{"direction":""},{"to":3},5]},
        {"id":1,"name":"the same number again"},
        {"name":"no number"},
        {"id":0},
        "not a room",
        {"id":2,"name":")" + std::string(1000, 'n') + R"(","colour":"red","x":1e300,"note":"a\nb",
         "avoid":"yes"}]})";
    const MapImport read = MapFromJson(text);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.skipped, 4u);
    EXPECT_EQ(read.current, 0);
    ASSERT_EQ(read.rooms.size(), 2u);
    // Only the exit with both a direction and a target is kept; the empty direction, the missing
    // direction and the bare number are dropped.
    ASSERT_EQ(read.rooms[0].exits.size(), 1u);
    EXPECT_EQ(read.rooms[0].exits[0].target, 2);
    const MapRoom& two = read.rooms[1];
    // The 1000-byte name is cut to RoomLimits::kMaxName, "red" is dropped as a colour, 1e300
    // becomes kMaxCoordinate, the newline in the note becomes a space, and "yes" is not read as
    // true.
    EXPECT_EQ(two.name.size(), RoomLimits::kMaxName);
    EXPECT_EQ(two.colour, "");
    EXPECT_EQ(two.x, RoomLimits::kMaxCoordinate);
    EXPECT_EQ(two.note, "a b");
    EXPECT_FALSE(two.avoid);
}

TEST_F(MapJsonTest, AFailedWriteLeavesTheEarlierFile) {
    RoomMap map;
    map.Apply(TestRoom(1, {}));
    ASSERT_EQ(WriteMapFile(Path("m.json"), map), "");
    const std::string before = ReadBytes(Path("m.json"));
    // The new text cannot be put down beside it.
    std::filesystem::create_directory(Path("m.json.part"));
    map.Apply(TestRoom(2, {}));
    const std::string error = WriteMapFile(Path("m.json"), map);
    EXPECT_NE(error.find("could not be written"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("m.json")), before);
}

} // namespace
