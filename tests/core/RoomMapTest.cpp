/*
 * Tests RoomMap, which places the rooms the game reports on a grid of x, y and z cells and keeps
 * them by id. Rooms go in through Apply, most often by way of the Walk helper. Each test reads
 * positions and fields back through Find. The cases cover placement from the direction walked or
 * from a room's own exits, keeping rooms within one area out of the same cell, player marks
 * surviving game updates, one-way exits, change tracking with TakeChanged and Revision, and search
 * and area listing.
 */
#include "MapTestRooms.h"

#include "map/RoomMap.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Returns a room's cell as one tuple so a whole position compares in a single EXPECT. A missing
// room fails the test and yields (0,0,0) instead of dereferencing null.
std::tuple<int, int, int> at(const RoomMap& map, RoomId id) {
    const MapRoom* r = map.Find(id);
    EXPECT_NE(r, nullptr) << id;
    return r ? std::tuple{r->x, r->y, r->z} : std::tuple{0, 0, 0};
}

TEST(RoomMap, LaysOutRoomsFromTheDirectionWalked) {
    struct Case {
        const char* direction;
        std::tuple<int, int, int> where;
    };
    // Room 1 always sits at the origin. y grows to the south and z upward, so north is y -1 and
    // down is z -1. Full names, abbreviations and capitals give the same offset; for example, NE
    // gives (1,-1,0).
    const Case cases[] = {
        {"n", {0, -1, 0}},       {"north", {0, -1, 0}}, {"NE", {1, -1, 0}}, {"e", {1, 0, 0}},
        {"southeast", {1, 1, 0}}, {"s", {0, 1, 0}},      {"sw", {-1, 1, 0}}, {"west", {-1, 0, 0}},
        {"nw", {-1, -1, 0}},     {"up", {0, 0, 1}},     {"d", {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // A fresh map for each case, so room 1 is always the first room applied.
        RoomMap map;
        Walk(map, {TestRoom(1, {{c.direction, 2}}), TestRoom(2, {})});
        EXPECT_EQ(at(map, 1), std::tuple(0, 0, 0));
        EXPECT_EQ(at(map, 2), c.where);
    }
}

TEST(RoomMap, ARoomSeenFirstFromItsOwnExitsIsPlacedByThem) {
    RoomMap map;
    Walk(map, {TestRoom(1, {})});
    // Teleported: nothing the player walked leads here, but its exit west
    // leads to room 1.
    map.SetCurrent(0);
    map.SetCurrent(map.Apply(TestRoom(2, {{"w", 1}})));
    EXPECT_EQ(at(map, 2), std::tuple(1, 0, 0));
}

TEST(RoomMap, OverlappingRoomsAreNudgedApart) {
    RoomMap map;
    // A loop that does not close on the grid: 1 e 2 s 3 w 4 n 5 would put 5
    // on 1; and a game sending the same coordinates twice.
    Walk(map, {TestRoom(1, {{"e", 2}}), TestRoom(2, {{"s", 3}}), TestRoom(3, {{"w", 4}}),
               TestRoom(4, {{"n", 5}}), TestRoom(5, {})});
    // Walking the loop puts 1 at (0,0), 2 at (1,0), 3 at (1,1), 4 at (0,1) and 5 back on (0,0).
    // Five distinct cells means room 5 was moved away from room 1.
    std::set<std::tuple<int, int, int>> cells;
    for (const MapRoom& r : map.Rooms())
        cells.insert({r.x, r.y, r.z});
    EXPECT_EQ(cells.size(), 5u);
    RoomMap placed;
    // Rooms that arrive with their own coordinates: the first keeps (3,3,0), and the second, sent
    // with the same cell, must end up somewhere else.
    placed.Apply(TestRoomAt(1, {}, 3, 3));
    placed.Apply(TestRoomAt(2, {}, 3, 3));
    EXPECT_EQ(at(placed, 1), std::tuple(3, 3, 0));
    EXPECT_NE(at(placed, 2), std::tuple(3, 3, 0));
    // Another area is another layer: the same cell is free there.
    RoomReport other = TestRoomAt(3, {}, 3, 3);
    other.area = "Forest";
    placed.Apply(other);
    EXPECT_EQ(at(placed, 3), std::tuple(3, 3, 0));
}

TEST(RoomMap, GameUpdatesLeaveThePlayersMarks) {
    RoomMap map;
    map.SetCurrent(map.Apply(TestRoomAt(1, {{"n", 2}}, 4, 4)));
    map.SetPlayerName(1, "Home");
    map.SetNote(1, "safe");
    map.SetColour(1, "#ff0000");
    map.SetAvoid(1, true);
    map.SetSlow(1, true);
    // The game's report replaces the name, the area and the whole exit list, so n is gone and only
    // s remains. The player's name, note, colour, avoid and slow set above stay, and ShownName
    // prefers the player's name.
    map.Apply(TestRoom(1, {{"s", 3}}, "Renamed by the game", "Elsewhere"));
    const MapRoom* r = map.Find(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Renamed by the game");
    EXPECT_EQ(r->area, "Elsewhere");
    ASSERT_EQ(r->exits.size(), 1u);
    EXPECT_EQ(r->exits[0].direction, "s");
    EXPECT_EQ(r->ShownName(), "Home");
    EXPECT_EQ(r->note, "safe");
    EXPECT_EQ(r->colour, "#ff0000");
    EXPECT_TRUE(r->avoid);
    EXPECT_TRUE(r->slow);
}

TEST(RoomMap, OneWayAndUnknownExits) {
    RoomMap map;
    Walk(map, {TestRoom(1, {{"n", 2}, {"e", 3}, {"w", 9}}), TestRoom(2, {{"s", 1}}),
               TestRoom(3, {})});
    // Exits keep the order of the report, so index 0 is n, 1 is e and 2 is w.
    const MapRoom& one = *map.Find(1);
    EXPECT_FALSE(map.IsOneWay(one, one.exits[0])); // 2 leads back
    EXPECT_TRUE(map.IsOneWay(one, one.exits[1]));  // 3 has no way back
    EXPECT_FALSE(map.IsOneWay(one, one.exits[2])); // 9 is not known yet
}

TEST(RoomMap, ChangesAreCountedOnlyWhenSomethingChanged) {
    RoomMap map;
    map.Apply(TestRoom(1, {{"n", 2}}));
    EXPECT_EQ(map.TakeChanged(), std::vector<RoomId>{1});
    // TakeChanged also empties the list, so the call above used up room 1. Applying the same
    // report again must neither list the room nor move Revision.
    const auto revision = map.Revision();
    map.Apply(TestRoom(1, {{"n", 2}}));
    EXPECT_TRUE(map.TakeChanged().empty());
    EXPECT_EQ(map.Revision(), revision);
    map.SetNote(1, "x");
    EXPECT_EQ(map.TakeChanged(), std::vector<RoomId>{1});
    // A note for a room the map does not hold returns false.
    EXPECT_FALSE(map.SetNote(42, "no such room"));
}

TEST(RoomMap, SearchAndAreas) {
    RoomMap map;
    map.Apply(TestRoom(10, {}, "Temple of the Sun"));
    map.Apply(TestRoom(11, {}, "Sunny Glade", "Forest"));
    map.Apply(TestRoom(12, {}, "Road 10"));
    // Matching ignores case, so sun finds both Sun and Sunny.
    EXPECT_EQ(map.Search("sun"), (std::vector<RoomId>{10, 11}));
    // A number finds that room first, then names that hold it.
    EXPECT_EQ(map.Search("10"), (std::vector<RoomId>{10, 12}));
    // The second argument caps the number of results.
    EXPECT_EQ(map.Search("sun", 1), (std::vector<RoomId>{10}));
    EXPECT_TRUE(map.Search("").empty());
    // Each area comes with its room count, sorted by name. The two rooms sent without an area
    // count under Town.
    const auto areas = map.Areas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (std::pair<std::string, std::size_t>{"Forest", 1}));
    EXPECT_EQ(areas[1], (std::pair<std::string, std::size_t>{"Town", 2}));
}

} // namespace
