/*
 * Checks that PathFinder returns the cheapest walk through a RoomMap, and that a walk is turned
 * into speedwalk strings. Grid builds a small map whose short row and long loop let slow and
 * avoided rooms decide the route. route flattens a found path into direction-and-room text, so a
 * whole path compares as one string. Each table case marks a fresh copy of the map before a new
 * PathFinder searches it, and a further test changes the map under one finder to show that every
 * Find reads the map as it is at that moment. The steps helper gives made-up room numbers, so only
 * the directions matter to the speedwalk tests.
 */
#include "MapTestRooms.h"

#include "map/PathFinder.h"
#include "map/WalkCommands.h"
#include "model/Rules.h"

#include <gtest/gtest.h>

namespace {

//  10 (one-way north into 1)
//   |
//   1 - 2 - 3 - 4 - 9       The row is the short way from 1 to 4; the
//   |           |           loop round through 5..8 the long one.
//   5 - 6 - 7 - 8           9 lies only behind 4; 11 is cut off.
RoomMap Grid() {
    RoomMap map;
    map.Apply(TestRoom(1, {{"e", 2}, {"s", 5}}));
    map.Apply(TestRoom(2, {{"w", 1}, {"e", 3}}));
    map.Apply(TestRoom(3, {{"w", 2}, {"e", 4}}));
    // Room 4 is the junction: its south exit ties the loop back in at 8, and its east exit is the
    // only way into 9.
    map.Apply(TestRoom(4, {{"w", 3}, {"s", 8}, {"e", 9}}));
    map.Apply(TestRoom(5, {{"n", 1}, {"e", 6}}));
    map.Apply(TestRoom(6, {{"w", 5}, {"e", 7}}));
    map.Apply(TestRoom(7, {{"w", 6}, {"e", 8}}));
    map.Apply(TestRoom(8, {{"w", 7}, {"n", 4}}));
    map.Apply(TestRoom(9, {{"w", 4}}));
    map.Apply(TestRoom(10, {{"s", 1}}));
    map.Apply(TestRoom(11, {}));
    return map;
}

// An absent path prints as none, and an empty path (start equals goal) prints as the empty string.
// Each step appends its direction, its target room and a blank, so the walk from 1 to 4 reads "e2
// e3 e4 " with a final blank.
std::string route(const std::optional<std::vector<PathStep>>& path) {
    if (!path)
        return "none";
    std::string out;
    for (const PathStep& s : *path)
        out += s.direction + std::to_string(s.to) + " ";
    return out;
}

TEST(PathFinder, ShortestWaysWithSlowAndAvoidedRooms) {
    struct Case {
        const char* what;
        // mark edits the fresh map before the search; a lambda with no capture converts to this
        // plain function pointer, so no case may capture anything.
        void (*mark)(RoomMap&);
        RoomId from, to;
        const char* expected;
    };
    const Case cases[] = {
        {"the plain shortest way", [](RoomMap&) {}, 1, 4, "e2 e3 e4 "},
        {"a slow room is passed round when that is cheaper",
         [](RoomMap& m) { m.SetSlow(2, true); }, 1, 4, "s5 e6 e7 e8 n4 "},
        {"an avoided room is never passed through",
         [](RoomMap& m) { m.SetAvoid(3, true); }, 1, 4, "s5 e6 e7 e8 n4 "},
        {"but may be where the path ends", [](RoomMap& m) { m.SetAvoid(4, true); }, 1, 4,
         "e2 e3 e4 "},
        {"or where it starts", [](RoomMap& m) { m.SetAvoid(1, true); }, 1, 3, "e2 e3 "},
        {"a slow room that is the only way is still taken",
         [](RoomMap& m) { m.SetSlow(9, true); }, 1, 9, "e2 e3 e4 e9 "},
        {"one-way exits are followed their way", [](RoomMap&) {}, 10, 3, "s1 e2 e3 "},
        {"and not back", [](RoomMap&) {}, 1, 10, "none"},
        {"a room nothing leads to", [](RoomMap&) {}, 1, 11, "none"},
        {"the only way in avoided", [](RoomMap& m) { m.SetAvoid(4, true); }, 1, 9, "none"},
        {"a room the map does not know", [](RoomMap&) {}, 1, 99, "none"},
        {"the same room", [](RoomMap&) {}, 4, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Grid for every case keeps one case's slow or avoided marks from leaking into the
        // next.
        RoomMap map = Grid();
        c.mark(map);
        PathFinder finder(map);
        // A slow room is a cost, not a wall: with 9 slow the walk still goes through it, while
        // with 2 slow the five-step loop wins over the three-step row.
        EXPECT_EQ(route(finder.Find(c.from, c.to)), c.expected);
    }
}

TEST(PathFinder, FollowsTheMapAsItChanges) {
    RoomMap map = Grid();
    // The finder is built once and reused: each Find after Apply or SetAvoid must see the changed
    // map.
    PathFinder finder(map);
    EXPECT_EQ(route(finder.Find(1, 11)), "none");
    // Applying room 9 again with an extra east exit replaces its exits, which opens the only way
    // to 11.
    map.Apply(TestRoom(9, {{"w", 4}, {"e", 11}}));
    EXPECT_EQ(route(finder.Find(1, 11)), "e2 e3 e4 e9 e11 ");
    map.SetAvoid(3, true);
    EXPECT_EQ(route(finder.Find(1, 11)), "s5 e6 e7 e8 n4 e9 e11 ");
}

// Numbers the steps from 101 upward, so room ids are distinct but play no part. The directions
// vector is taken by value, so its strings can be moved into the steps.
std::vector<PathStep> steps(std::vector<std::string> directions) {
    std::vector<PathStep> out;
    RoomId n = 100;
    for (auto& d : directions)
        out.push_back({std::move(d), ++n});
    return out;
}

TEST(WalkCommands, SpeedwalkStringsInThePipelinesOwnSyntax) {
    CSpeedWalkArray defaults("Default");
    defaults.FillWithDefaults();
    // The cases below rely on the default set having keys for n, e, s, u and d that also match
    // long names and other letter cases, and no key for ne.
    const auto keys = UsableSpeedwalkKeys(&defaults);
    struct Case {
        const char* what;
        std::vector<std::string> path;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"runs are counted", {"n", "n", "n", "e", "s", "s"}, {"#3NE2S"}},
        {"long names and other letter cases use the same keys", {"north", "North", "UP", "d"},
         {"#2NUD"}},
        {"a step no key spells splits the walk", {"n", "ne", "enter portal", "w", "w"},
         {"#N", "ne", "enter portal", "#2W"}},
        {"nothing to walk", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A run of one key becomes a count before the key, and a count of 1 is left out, as in #N.
        // A step with no key ends the current speedwalk and goes out as its own command, and the
        // walk starts again after it.
        EXPECT_EQ(SpeedwalkCommands(steps(c.path), "#", keys), c.commands);
    }
    // Without a prefix no speedwalk can be written.
    EXPECT_EQ(SpeedwalkCommands(steps({"n", "n"}), "", keys), (std::vector<std::string>{"n", "n"}));
    // StepCommands sends every direction as it stands, with no keys or counts.
    EXPECT_EQ(StepCommands(steps({"n", "enter portal"})),
              (std::vector<std::string>{"n", "enter portal"}));
}

TEST(WalkCommands, KeysAsThePipelineReadsThem) {
    CSpeedWalkArray set("Mine");
    set.Add(std::make_unique<CSpeedWalk>('x', "enter portal"));
    set.Add(std::make_unique<CSpeedWalk>('X', "never reached"));  // shadowed by 'x'
    set.Add(std::make_unique<CSpeedWalk>('3', "north"));          // read as a count
    set.Add(std::make_unique<CSpeedWalk>(';', "south"));          // skipped by the pipeline
    set.Add(std::make_unique<CSpeedWalk>('k', "north"));
    const auto keys = UsableSpeedwalkKeys(&set);
    // Two keys are left after the three exclusions noted above: x for enter portal and k for
    // north.
    ASSERT_EQ(keys.size(), 2u);
    // With the two-character prefix /w, enter portal becomes x and the two norths become 2k,
    // joined into one command. South has no usable key in this set, so it goes out alone.
    EXPECT_EQ(SpeedwalkCommands(steps({"enter portal", "n", "n", "s"}), "/w", keys),
              (std::vector<std::string>{"/wx2k", "s"}));
    // A null key set yields no keys at all.
    EXPECT_TRUE(UsableSpeedwalkKeys(nullptr).empty());
}

} // namespace
