#pragma once

#include "gamedata/GameData.h"

#include <string>
#include <vector>

// What the gauges bar shows of the tree.
struct Gauge {
    std::string key;   // "hp", "HEALTH"
    std::string label; // "Health"
    long long value = 0;
    long long max = 0;
    bool operator==(const Gauge&) const = default;
};

struct RoomSummary {
    std::string name;
    std::vector<std::string> exits;
    bool operator==(const RoomSummary&) const = default;
};

// A gauge for each value that has a maximum beside it: "hp" with "maxhp"
// in any message of the Char package (Char.Vitals, Char.Status,
// char.maxstats), "HEALTH" with "HEALTH_MAX" under MSDP. Numbers may be
// strings of digits. In the order the game first sent them, at most
// kMaxGauges: a bar of thousands would help no one and cost every refresh.
inline constexpr std::size_t kMaxGauges = 12;
std::vector<Gauge> GaugesOf(const GameData& data);

// The room's name and exits, from Room.Info (GMCP) or ROOM_NAME and
// ROOM_EXITS (MSDP); empty when the game sends neither.
RoomSummary RoomOf(const GameData& data);

// A key as a person reads it: "hp" is "Health", "maxmp" is "Mana", an
// unknown key is itself with its first letter raised.
std::string GaugeLabel(std::string_view key);
