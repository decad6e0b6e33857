/*
 * Tests the room-message readers. ReadRoomMessage turns a parsed GameJson value into a
 * RoomMessageRead, which holds RoomReport rooms and a problem text. ReadGmcpRoom reads the same
 * reports from a GMCP package name and raw text, and ReadMsdpRoom reads them from an MSDP variable
 * table. The cases cover the different key names, value types and coordinate forms that games
 * send, invented negative ids for rooms without a number, input that holds no room, and the
 * RoomLimits caps on rooms, names, exits and direction length.
 */
#include "map/RoomMessage.h"

#include <gtest/gtest.h>

namespace {

// One sample message and the report expected from it. x, y and z are checked only when
// hasCoordinates is set.
struct Shape {
    const char* what;
    const char* json;
    RoomId id; // expected number; 0: a made-up (negative) one
    const char* name;
    const char* area;
    std::vector<MapExit> exits;
    bool hasCoordinates;
    int x, y, z;
};

// Renders exits as "dir>target " pairs so a whole list, order included, compares as one string.
// For example, {n,12344},{se,12336} gives "n>12344 se>12336 ".
std::string exitsText(const std::vector<MapExit>& exits) {
    std::string out;
    for (const MapExit& e : exits)
        out += e.direction + ">" + std::to_string(e.target) + " ";
    return out;
}

TEST(RoomMessage, ReadsEachGamesShape) {
    // Points of note: in "45,5,4,1" the first number is the area, so x, y and z are 5, 4 and 1; an
    // exit target of "-1" or 0 reads as 0; cont 0 with x and y at -1 means no coordinates; an exit
    // with an empty dir is dropped and a repeated name is kept once; escape, newline and carriage
    // return become spaces; coordinates beyond 1000000 either way are clamped.
    const Shape shapes[] = {
        {"numbers as objects' values, coordinates as area,x,y,z text",
         R"({"num":12345,"name":"A dusty road","area":"Plains","coords":"45,5,4,1",
             "exits":{"n":12344,"se":12336}})",
         12345, "A dusty road", "Plains", {{"n", 12344}, {"se", 12336}}, true, 5, 4, 1},
        {"numbers as text, coordinates as an object without z",
         R"({"num":"77","name":"Gate","zone":"City","coord":{"id":3,"x":"10","y":-2,"cont":1},
             "exits":{"north":"78","down":"-1"}})",
         77, "Gate", "City", {{"north", 78}, {"down", 0}}, true, 10, -2, 0},
        {"off every continent: the placeholder position is not a position",
         R"({"num":5,"name":"Inn","coord":{"x":-1,"y":-1,"cont":0},"exits":{}})",
         5, "Inn", "", {}, false, 0, 0, 0},
        {"exits as an array of objects, keys in capitals",
         R"({"VNUM":9,"NAME":"Hall","AREA":"Keep",
             "EXITS":[{"dir":"east","to":10},{"direction":"enter portal","target":"11"},{"dir":""}]})",
         9, "Hall", "Keep", {{"east", 10}, {"enter portal", 11}}, false, 0, 0, 0},
        {"exits as an array of names, no coordinates",
         R"({"id":3,"name":"Cave","exits":["n","s","n"]})",
         3, "Cave", "", {{"n", 0}, {"s", 0}}, false, 0, 0, 0},
        {"top-level x, y, z",
         R"({"vnum":4,"name":"Tower","x":1,"y":2,"z":3})",
         4, "Tower", "", {}, true, 1, 2, 3},
        {"a room without a number",
         R"({"name":"Maze","area":"Labyrinth","exits":{"w":0}})",
         0, "Maze", "Labyrinth", {{"w", 0}}, false, 0, 0, 0},
        {"control characters in names become spaces",
         "{\"num\":6,\"name\":\"Bad\\u001b[31mroom\\nnext\",\"exits\":{\"n\\r\":7}}",
         6, "Bad [31mroom next", "", {{"n ", 7}}, false, 0, 0, 0},
        {"coordinates past the bounds are held at them",
         R"({"num":8,"name":"Far","coords":[5000000000,-5000000000,0]})",
         8, "Far", "", {}, true, 1000000, -1000000, 0},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        const RoomMessageRead read = ReadRoomMessage(GameJson::parse(s.json));
        ASSERT_EQ(read.rooms.size(), 1u);
        const RoomReport& r = read.rooms[0];
        // An expected id of 0 stands for an invented id, whose exact value the message does not
        // fix, so only its sign is checked.
        if (s.id)
            EXPECT_EQ(r.id, s.id);
        else
            EXPECT_LT(r.id, 0);
        EXPECT_EQ(r.name, s.name);
        EXPECT_EQ(r.area, s.area);
        EXPECT_EQ(exitsText(r.exits), exitsText(s.exits));
        EXPECT_EQ(r.hasCoordinates, s.hasCoordinates);
        if (s.hasCoordinates) {
            EXPECT_EQ(r.x, s.x);
            EXPECT_EQ(r.y, s.y);
            EXPECT_EQ(r.z, s.z);
        }
    }
}

TEST(RoomMessage, RoomsWithoutNumbersKeepTheirMadeUpNumber) {
    const auto a = ReadRoomMessage(GameJson::parse(R"({"name":"Maze","exits":["n","e"]})"));
    const auto b = ReadRoomMessage(GameJson::parse(R"({"name":"Maze","exits":["e","n"]})"));
    const auto c = ReadRoomMessage(GameJson::parse(R"({"name":"Maze","exits":["e"]})"));
    ASSERT_EQ(a.rooms.size(), 1u);
    // The invented id depends on the name and the set of exit names but not their order. n,e and
    // e,n give the same id; e alone gives a different one.
    EXPECT_EQ(a.rooms[0].id, b.rooms[0].id);
    EXPECT_NE(a.rooms[0].id, c.rooms[0].id);
}

TEST(RoomMessage, WhatIsNoRoomReadsAsNone) {
    // Scalars, an empty array, an array of numbers, an object without room keys and a room
    // numbered 0 all read as no room.
    for (const char* json : {R"([])", R"(42)", R"("text")", R"({"hp":30})", R"({"num":0})",
                             R"([1,2,3])"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(ReadRoomMessage(GameJson::parse(json)).rooms.empty());
    }
}

TEST(RoomMessage, HostileMessagesAreBounded) {
    GameJson many = GameJson::array();
    // 150 room objects in one array. Reading stops at kMaxRoomsPerMessage and says so in problem,
    // and the text checked ties that limit to 100.
    for (int i = 1; i <= 150; ++i)
        many.push_back({{"num", i}, {"name", "r"}});
    RoomMessageRead read = ReadRoomMessage(many);
    EXPECT_EQ(read.rooms.size(), RoomLimits::kMaxRoomsPerMessage);
    EXPECT_NE(read.problem.find("more than 100 rooms"), std::string::npos);

    // One room that pushes every per-room cap: a 5000-character name, and 100 exits named way<i>
    // followed by 100 y's. Every exit name is at least 104 characters, so the name, the exit count
    // and each direction are cut, and the excess exits are reported.
    GameJson room = {{"num", 1}, {"name", std::string(5000, 'x')}, {"exits", GameJson::object()}};
    for (int i = 0; i < 100; ++i)
        room["exits"]["way" + std::to_string(i) + std::string(100, 'y')] = i + 2;
    read = ReadRoomMessage(room);
    ASSERT_EQ(read.rooms.size(), 1u);
    EXPECT_EQ(read.rooms[0].name.size(), RoomLimits::kMaxName);
    EXPECT_EQ(read.rooms[0].exits.size(), RoomLimits::kMaxExitsPerRoom);
    EXPECT_EQ(read.rooms[0].exits[0].direction.size(), RoomLimits::kMaxDirection);
    EXPECT_NE(read.problem.find("more than 64 exits"), std::string::npos);
}

TEST(RoomMessage, GmcpRoomInfoOnly) {
    // Only the Room.Info package is read, matched without regard to case. Broken JSON gives no
    // room and a problem text, and 100 nested brackets give no room.
    EXPECT_EQ(ReadGmcpRoom("room.INFO", R"({"num":3,"name":"x"})").rooms.size(), 1u);
    EXPECT_TRUE(ReadGmcpRoom("Char.Vitals", R"({"num":3,"name":"x"})").rooms.empty());
    const auto broken = ReadGmcpRoom("Room.Info", R"({"num":3,)");
    EXPECT_TRUE(broken.rooms.empty());
    EXPECT_FALSE(broken.problem.empty());
    EXPECT_TRUE(ReadGmcpRoom("Room.Info", std::string(100, '[') + std::string(100, ']')).rooms.empty());
}

TEST(RoomMessage, MsdpRoomTableOrSeparateVariables) {
    // MSDP can send the room as one ROOM table with upper-case keys and string values, or as
    // separate ROOM_ variables next to unrelated ones such as HEALTH. A table with neither yields
    // no room.
    const auto table = ReadMsdpRoom(GameJson::parse(
        R"({"ROOM":{"VNUM":"21","NAME":"Square","AREA":"Town","COORDS":{"X":"1","Y":"2","Z":"0"},
                    "EXITS":{"n":"22","e":"23"}}})"));
    ASSERT_EQ(table.rooms.size(), 1u);
    EXPECT_EQ(table.rooms[0].id, 21);
    EXPECT_EQ(exitsText(table.rooms[0].exits), "n>22 e>23 ");
    EXPECT_TRUE(table.rooms[0].hasCoordinates);
    EXPECT_EQ(table.rooms[0].y, 2);

    const auto separate = ReadMsdpRoom(GameJson::parse(
        R"({"ROOM_VNUM":"30","ROOM_NAME":"Well","ROOM_EXITS":{"s":"31"},"HEALTH":"5"})"));
    ASSERT_EQ(separate.rooms.size(), 1u);
    EXPECT_EQ(separate.rooms[0].id, 30);
    EXPECT_EQ(separate.rooms[0].name, "Well");

    EXPECT_TRUE(ReadMsdpRoom(GameJson::parse(R"({"HEALTH":"5"})")).rooms.empty());
}

} // namespace
