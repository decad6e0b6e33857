#include "gamedata/GameSummary.h"

#include <cctype>
#include <optional>

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<long long> NumberOf(const GameJson& v) {
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float())
        return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
        if (i == s.size() || s.size() > 15)
            return std::nullopt;
        long long n = 0;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            n = n * 10 + (s[i] - '0');
        }
        return s[0] == '-' ? -n : n;
    }
    return std::nullopt;
}

// The maximum of `key` among the messages of a package: "max" + key, or
// key + "max", or key + "_MAX" (MSDP).
std::optional<long long> MaxOf(const GameJson& package, std::string_view key) {
    const std::string want[] = {"max" + Lower(key), Lower(key) + "max", Lower(key) + "_max"};
    for (const auto& message : package) {
        if (!message.is_object())
            continue;
        for (auto it = message.begin(); it != message.end(); ++it) {
            const std::string k = Lower(it.key());
            for (const std::string& w : want)
                if (k == w)
                    if (auto n = NumberOf(*it))
                        return n;
        }
    }
    return std::nullopt;
}

bool IsMaxKey(std::string_view key) {
    const std::string k = Lower(key);
    return k.starts_with("max") || k.ends_with("_max") || (k.size() > 3 && k.ends_with("max"));
}

void AddGauges(const GameJson& package, const GameJson& message, std::vector<Gauge>& out) {
    for (auto it = message.begin(); it != message.end(); ++it) {
        if (IsMaxKey(it.key()))
            continue;
        const auto value = NumberOf(*it);
        if (!value)
            continue;
        const auto max = MaxOf(package, it.key());
        if (!max || *max <= 0)
            continue;
        bool seen = false;
        for (const Gauge& g : out)
            seen = seen || Lower(g.key) == Lower(it.key());
        if (!seen)
            out.push_back({it.key(), GaugeLabel(it.key()), *value, *max});
    }
}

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
    if (const GameJson* chr = data.Find("Char"); chr && chr->is_object())
        for (const auto& message : *chr)
            if (message.is_object())
                AddGauges(*chr, message, out);
    if (const GameJson* msdp = data.Find("MSDP"); msdp && msdp->is_object()) {
        // The MSDP variables are one flat message.
        const GameJson package = GameJson::array({*msdp});
        AddGauges(package, *msdp, out);
    }
    return out;
}

RoomSummary RoomOf(const GameData& data) {
    RoomSummary room;
    if (const GameJson* info = data.Find("Room.Info"); info && info->is_object()) {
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
