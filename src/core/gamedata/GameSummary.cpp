/*
 * Turns the game data tree into what the gauges bar and room display show. GaugesOf reads the Char
 * package in two passes: it first gathers every maximum across its messages into a Maxima, then
 * pairs each plain number with one, so a maximum sent in one message serves a value sent in
 * another. The MSDP variables are then read the same way as one message. A set of folded keys
 * shared by both sources keeps only the first gauge of each key. RoomOf takes Room.Info when it is
 * an object and otherwise the MSDP room variables.
 */
#include "gamedata/GameSummary.h"

#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Each byte is cast to unsigned char first, as std::tolower requires, so bytes above 0x7F never
// reach it as negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The maxima of a package, found in one pass: each key that names one
// ("maxhp", "hpmax", "HEALTH_MAX"), folded to lower case, with its number.
// The first message that has one wins, as games send a maximum once.
class Maxima {
public:
    void Add(const GameJson& message) {
        for (auto it = message.begin(); it != message.end(); ++it) {
            // Keys are folded so "MaxHP" and "maxhp" land on one entry; values that are not
            // numbers are skipped.
            std::string key = Lower(it.key());
            if (!IsMaxKey(key))
                continue;
            if (auto n = GameNumber(*it))
                m_byKey.emplace(std::move(key), *n);
        }
    }
    // The maximum of `key` (folded): "max" + key, or key + "max", or
    // key + "_max" (MSDP).
    std::optional<long long> Of(const std::string& key) const {
        // Tried in this order, so for key "hp" a "maxhp" wins over an "hpmax" when a package sends
        // both.
        for (const std::string& want : {"max" + key, key + "max", key + "_max"})
            if (auto it = m_byKey.find(want); it != m_byKey.end())
                return it->second;
        return std::nullopt;
    }
    static bool IsMaxKey(const std::string& k) {
        // "maxhp", "hpmax" and "health_max" all match; "hp" does not, and any key starting with
        // "max" counts.
        return k.starts_with("max") || k.ends_with("_max") || (k.size() > 3 && k.ends_with("max"));
    }

private:
    std::unordered_map<std::string, long long> m_byKey;
};

void AddGauges(const Maxima& maxima, const GameJson& message, std::vector<Gauge>& out,
               std::unordered_set<std::string>& seen) {
    // The limit counts gauges already made from earlier messages, and from Char before MSDP.
    for (auto it = message.begin(); it != message.end() && out.size() < kMaxGauges; ++it) {
        std::string key = Lower(it.key());
        if (Maxima::IsMaxKey(key))
            continue;
        const auto value = GameNumber(*it);
        if (!value)
            continue;
        const auto max = maxima.Of(key);
        // A value with no maximum, or with a maximum of zero or below, makes no gauge.
        if (!max || *max <= 0)
            continue;
        // Char.Vitals {"hp":50,"maxhp":100} gives {"hp","Health",50,100}; a later "HP" from MSDP
        // folds to the same key and adds nothing. The gauge keeps the key as sent, not folded.
        if (seen.insert(std::move(key)).second)
            out.push_back({it.key(), GaugeLabel(it.key()), *value, *max});
    }
}

// Accepts three shapes: an object's keys ({"n":1,"s":2} gives n, s), an array's strings with other
// elements skipped, or one string split at spaces and commas ("n, s" gives n, s, since the empty
// word between ',' and ' ' is dropped).
std::vector<std::string> ExitsOf(const GameJson& exits) {
    std::vector<std::string> out;
    if (exits.is_object()) {
        for (auto it = exits.begin(); it != exits.end(); ++it)
            out.push_back(it.key());
    } else if (exits.is_array()) {
        for (const auto& e : exits)
            if (e.is_string())
                out.push_back(e.get<std::string>());
    } else if (exits.is_string()) {
        std::string word;
        for (char c : exits.get<std::string>()) {
            if (c == ' ' || c == ',') {
                if (!word.empty())
                    out.push_back(std::move(word));
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            out.push_back(word);
    }
    return out;
}

} // namespace

std::string GaugeLabel(std::string_view key) {
    std::string k = Lower(key);
    // The "max" prefix is stripped only for the table lookup: "maxmp" finds "mp" and reads "Mana",
    // while an unknown "maxgold" falls through below with its prefix kept.
    if (k.starts_with("max"))
        k.erase(0, 3);
    struct Name {
        const char* key;
        const char* label;
    };
    static constexpr Name kNames[] = {
        {"hp", "Health"},        {"health", "Health"},  {"mp", "Mana"},
        {"mana", "Mana"},        {"sp", "Spell points"}, {"mv", "Moves"},
        {"moves", "Moves"},      {"movement", "Moves"}, {"ep", "Endurance"},
        {"wp", "Willpower"},     {"xp", "Experience"},  {"exp", "Experience"},
        {"experience", "Experience"}, {"energy", "Energy"}, {"stamina", "Stamina"},
    };
    for (const Name& n : kNames)
        if (k == n.key)
            return n.label;
    // An unknown key is lower-cased, with underscores as spaces and its first byte raised, so
    // "ROOM_GOLD" reads "Room gold".
    std::string out(key);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '_')
            c = ' ';
    }
    if (!out.empty())
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::vector<Gauge> GaugesOf(const GameData& data) {
    std::vector<Gauge> out;
    std::unordered_set<std::string> seen;
    // The first pass must finish before any gauge is made, so a maximum that arrives in a later
    // message still pairs with an earlier value; non-object messages are skipped in both passes.
    if (const GameJson* chr = data.Find("Char"); chr && chr->is_object()) {
        Maxima maxima;
        for (const auto& message : *chr)
            if (message.is_object())
                maxima.Add(message);
        for (const auto& message : *chr)
            if (message.is_object())
                AddGauges(maxima, message, out, seen);
    }
    if (const GameJson* msdp = data.Find("MSDP"); msdp && msdp->is_object()) {
        // The MSDP variables are one flat message.
        Maxima maxima;
        maxima.Add(*msdp);
        AddGauges(maxima, *msdp, out, seen);
    }
    return out;
}

RoomSummary RoomOf(const GameData& data) {
    RoomSummary room;
    // When Room.Info is an object it decides alone: a name or exits missing there is not filled in
    // from MSDP.
    if (const GameJson* info = data.Find("Room.Info"); info && info->is_object()) {
        // Fields are found without regard to case; a name that is not a string leaves the room's
        // name empty.
        if (auto name = FindKeyNoCase(*info, "name"); name != info->end() && name->is_string())
            room.name = name->get<std::string>();
        if (auto exits = FindKeyNoCase(*info, "exits"); exits != info->end())
            room.exits = ExitsOf(*exits);
        return room;
    }
    if (const GameJson* name = data.Find("MSDP.ROOM_NAME"); name && name->is_string())
        room.name = name->get<std::string>();
    if (const GameJson* exits = data.Find("MSDP.ROOM_EXITS"))
        room.exits = ExitsOf(*exits);
    return room;
}
