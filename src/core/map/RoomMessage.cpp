/*
 * Turns a room message's JSON into RoomReports and accepts many shapes. Keys are looked up without
 * regard to case and under several names, numbers may come as text, and exits may be an object of
 * direction to target or an array of names or objects. Each read is bounded by RoomLimits, and
 * whatever is dropped is described in the problem text instead of failing the whole message.
 * ReadGmcpRoom and ReadMsdpRoom bring their protocols' data to ReadRoomMessage, which calls
 * readRoom once for each room object.
 */
#include "map/RoomMessage.h"

#include "gamedata/GameJsonReader.h"
#include "gamedata/Gmcp.h"

#include <cctype>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace {

// Tries the names in the given order and returns the first present, non-null value, so earlier
// names win when a game sends several; a non-object or no match gives null.
const GameJson* field(const GameJson& object, std::initializer_list<std::string_view> names) {
    if (!object.is_object())
        return nullptr;
    for (std::string_view name : names) {
        auto it = FindKeyNoCase(object, name);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// Strings as they are and whole numbers as their digits; floats, booleans and anything else give
// empty text.
std::string textOf(const GameJson& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.dump();
    return {};
}

// A room number a game means: positive. Games use 0 and -1 for "unknown".
RoomId roomNumber(const GameJson* value) {
    if (!value)
        return 0;
    const auto number = GameNumber(*value);
    // A value GameNumber cannot read, 0 and any negative number all give 0, the map's "no number".
    return number && *number > 0 ? *number : 0;
}

const std::initializer_list<std::string_view> kTargetKeys = {"to", "target", "vnum", "num", "id",
                                                            "room", "roomid"};
const std::initializer_list<std::string_view> kDirectionKeys = {"dir", "direction", "name", "exit",
                                                               "command", "cmd"};

// An exit's value is either an object holding the target under one of kTargetKeys, or the target
// itself, as in "n": 1234.
RoomId exitTarget(const GameJson& value) {
    if (value.is_object())
        return roomNumber(field(value, kTargetKeys));
    return roomNumber(&value);
}

// Clamped while still a long long, so a huge game number cannot overflow the int.
int clampCoordinate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -RoomLimits::kMaxCoordinate,
                                                  RoomLimits::kMaxCoordinate));
}

// Numbers out of "45,5,4,0", "5 4", "[5,4,0]": nothing when any part is not
// a whole number.
std::optional<std::vector<long long>> numberList(const GameJson& value) {
    std::vector<long long> numbers;
    if (value.is_array()) {
        for (const GameJson& item : value) {
            auto n = GameNumber(item);
            if (!n)
                return std::nullopt;
            numbers.push_back(*n);
        }
        return numbers;
    }
    if (!value.is_string())
        return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t start = 0;
    // Splits on commas and spaces, skipping the empty pieces that ", " or doubled separators
    // leave. Reading stops after eight numbers and the rest of the text is ignored.
    while (start <= text.size() && numbers.size() < 8) {
        std::size_t end = text.find_first_of(", ", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            auto n = ReadWholeNumber(std::string_view(text).substr(start, end - start));
            if (!n)
                return std::nullopt;
            numbers.push_back(*n);
        }
        // After the last piece start passes text.size() by one, which ends the loop.
        start = end + 1;
    }
    return numbers;
}

// Coordinates come from a coord-like field when there is one (an object with x, y and an optional
// z, or a list of numbers), and only otherwise from x, y and z at the room's top level. x and y
// must both read as numbers, and z defaults to 0. A coord field that cannot be read does not fall
// back to the top level.
void readCoordinates(const GameJson& room, RoomReport& report) {
    long long x = 0, y = 0, z = 0;
    bool found = false;
    if (const GameJson* c = field(room, {"coord", "coords", "coordinates", "position"})) {
        if (c->is_object()) {
            // Rooms off every continent carry "cont": 0 and a placeholder
            // position; their place comes from the exits instead.
            if (const GameJson* cont = field(*c, {"cont"}); cont && GameNumber(*cont) == 0)
                return;
            auto cx = field(*c, {"x"}), cy = field(*c, {"y"});
            if (cx && cy && GameNumber(*cx) && GameNumber(*cy)) {
                x = *GameNumber(*cx);
                y = *GameNumber(*cy);
                if (auto cz = field(*c, {"z"}); cz && GameNumber(*cz))
                    z = *GameNumber(*cz);
                found = true;
            }
        } else if (auto numbers = numberList(*c)) {
            // Four numbers lead with the game's own area or map number.
            const auto& n = *numbers;
            // Example: "45,5,4,0" gives x 5, y 4, z 0; "5 4" gives x 5, y 4, z 0; [5,4,7] gives x
            // 5, y 4, z 7.
            const std::size_t first = n.size() >= 4 ? 1 : 0;
            if (n.size() - first >= 2) {
                x = n[first];
                y = n[first + 1];
                z = n.size() - first >= 3 ? n[first + 2] : 0;
                found = true;
            }
        }
    } else {
        auto cx = field(room, {"x"}), cy = field(room, {"y"});
        if (cx && cy && GameNumber(*cx) && GameNumber(*cy)) {
            x = *GameNumber(*cx);
            y = *GameNumber(*cy);
            if (auto cz = field(room, {"z"}); cz && GameNumber(*cz))
                z = *GameNumber(*cz);
            found = true;
        }
    }
    if (!found)
        return;
    report.hasCoordinates = true;
    report.x = clampCoordinate(x);
    report.y = clampCoordinate(y);
    report.z = clampCoordinate(z);
}

// False when the room had more exits than the map keeps.
bool addExit(RoomReport& report, std::string_view direction, RoomId target) {
    std::string name = CleanMapText(direction, RoomLimits::kMaxDirection);
    // A name that is empty or only spaces after cleaning is dropped without counting as a loss.
    if (name.find_first_not_of(' ') == std::string::npos)
        return true;
    // The first exit of a direction wins. Duplicates are dropped before the limit check, so they
    // never make a room look over-full.
    for (const MapExit& exit : report.exits) {
        if (exit.direction == name)
            return true;
    }
    if (report.exits.size() >= RoomLimits::kMaxExitsPerRoom)
        return false;
    report.exits.push_back({std::move(name), target});
    return true;
}

bool readExits(const GameJson& room, RoomReport& report) {
    const GameJson* exits = field(room, {"exits", "exit"});
    if (!exits)
        return true;
    bool complete = true;
    if (exits->is_object()) {
        // addExit comes before && so it runs for every exit, even after one has been refused.
        for (auto it = exits->begin(); it != exits->end(); ++it)
            complete = addExit(report, it.key(), exitTarget(it.value())) && complete;
    } else if (exits->is_array()) {
        for (const GameJson& item : *exits) {
            if (item.is_string()) {
                // A bare direction name: its target is 0, not yet known.
                complete = addExit(report, item.get_ref<const std::string&>(), 0) && complete;
            } else if (item.is_object()) {
                // Objects without a direction under kDirectionKeys are skipped.
                if (const GameJson* dir = field(item, kDirectionKeys))
                    complete = addExit(report, textOf(*dir), exitTarget(item)) && complete;
            }
        }
    }
    return complete;
}

// FNV-1a: the same room seen again must get the same number in every run.
RoomId madeUpNumber(const RoomReport& report) {
    std::uint64_t hash = 1469598103934665603ULL;
    auto add = [&](std::string_view text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 1099511628211ULL;
        }
        hash ^= 0xff;
        hash *= 1099511628211ULL;
    };
    // Area, name and the sorted exit names go in, each followed by a 0xff byte, so "ab" then "c"
    // hashes apart from "a" then "bc". Sorting means the order a game lists the exits in does not
    // matter.
    add(report.area);
    add(report.name);
    std::vector<std::string_view> directions;
    for (const MapExit& exit : report.exits)
        directions.emplace_back(exit.direction);
    std::sort(directions.begin(), directions.end());
    for (std::string_view d : directions)
        add(d);
    // Dropping two bits keeps the value non-negative as a signed number; negating it and taking
    // one more puts it below zero, clear of the positive numbers games send and of 0.
    return -static_cast<RoomId>(hash >> 2) - 1;
}

// A sentence is added once however many rooms hit it; sentences are joined with a space.
void appendProblem(std::string& problem, const std::string& sentence) {
    if (problem.find(sentence) != std::string::npos)
        return;
    if (!problem.empty())
        problem += ' ';
    problem += sentence;
}

std::optional<RoomReport> readRoom(const GameJson& room, std::string& problem) {
    if (!room.is_object())
        return std::nullopt;
    RoomReport report;
    // A missing, zero or negative number leaves id 0 for now.
    report.id = roomNumber(field(room, {"num", "vnum", "id", "roomid", "room_id", "number"}));
    if (const GameJson* name = field(room, {"name", "title", "short"}))
        report.name = CleanMapText(textOf(*name), RoomLimits::kMaxName);
    if (const GameJson* area = field(room, {"area", "zone", "areaname", "area_name"}))
        report.area = CleanMapText(textOf(*area), RoomLimits::kMaxName);
    if (!readExits(room, report))
        appendProblem(problem, "A room had more than 64 exits; the rest were dropped.");
    readCoordinates(room, report);
    // The made-up number is taken only after the exits are read, since it is built from their
    // names.
    if (report.id == 0) {
        // Nothing to know it by again: not a room message after all.
        if (report.name.empty() && report.exits.empty())
            return std::nullopt;
        report.id = madeUpNumber(report);
    }
    return report;
}

} // namespace

// Bytes below 0x20 and 0x7f are replaced one for one, so the length is unchanged until CutText
// shortens it.
std::string CleanMapText(std::string_view text, std::size_t max) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            c = ' ';
    }
    CutText(out, max);
    return out;
}

RoomMessageRead ReadRoomMessage(const GameJson& value) {
    RoomMessageRead read;
    if (value.is_array()) {
        for (const GameJson& item : value) {
            // The limit is checked before each item, so the problem is reported only when a 101st
            // item exists, whether or not it would have been a room. Items that are not rooms are
            // skipped and do not count.
            if (read.rooms.size() >= RoomLimits::kMaxRoomsPerMessage) {
                appendProblem(read.problem,
                              "A room message held more than 100 rooms; the rest were dropped.");
                break;
            }
            if (auto room = readRoom(item, read.problem))
                read.rooms.push_back(std::move(*room));
        }
    } else if (auto room = readRoom(value, read.problem)) {
        read.rooms.push_back(std::move(*room));
    }
    return read;
}

RoomMessageRead ReadMsdpRoom(const GameJson& msdp) {
    // A ROOM table is read like a GMCP room. Otherwise the separate variables are copied under the
    // keys readRoom knows, so ROOM_VNUM becomes "vnum"; when none is present the result is empty.
    if (const GameJson* room = field(msdp, {"ROOM"}); room && room->is_object())
        return ReadRoomMessage(*room);
    GameJson room = GameJson::object();
    const std::pair<std::string_view, std::string_view> parts[] = {
        {"ROOM_VNUM", "vnum"}, {"ROOM_NAME", "name"}, {"ROOM_AREA", "area"},
        {"ROOM_EXITS", "exits"}, {"ROOM_COORDS", "coords"}};
    for (const auto& [variable, key] : parts) {
        if (const GameJson* value = field(msdp, {variable}))
            room[std::string(key)] = *value;
    }
    if (room.empty())
        return {};
    return ReadRoomMessage(room);
}

RoomMessageRead ReadGmcpRoom(std::string_view name, std::string_view json) {
    RoomMessageRead read;
    // Each byte of name is lowered and compared with the lowercase literal, so "Room.Info" and
    // "ROOM.INFO" both match; the size check keeps std::equal within the literal.
    if (name.size() != 9 || !std::equal(name.begin(), name.end(), "room.info", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
        return read;
    GameJsonRead value;
    // The nesting depth is measured before parsing, so text nested deeper than Gmcp::kMaxDepth is
    // never handed to ReadGameJson.
    if (JsonDepth(json) <= Gmcp::kMaxDepth)
        value = ReadGameJson(json);
    if (!value.valid) {
        read.problem = "A room message was not valid JSON and was left off the map.";
        return read;
    }
    return ReadRoomMessage(value.value);
}
