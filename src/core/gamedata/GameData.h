#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using GameJson = nlohmann::ordered_json;

// What a game sends beside its text (GMCP messages, MSDP variables), as one
// tree per world window: "Char.Vitals" {"hp": 340} becomes
// {"Char": {"Vitals": {"hp": 340}}}. A message merges into what is there,
// because servers send partial updates: {"hp": 300} later leaves "maxhp"
// alone. Names of packages and messages compare without regard to case (one
// game sends "char.vitals", another "Char.Vitals"); the first spelling
// seen is kept. Only the message's own keys merge: a value inside them that
// is an object or array is replaced whole.
class GameData {
public:
    // The tree holds at most this many values (objects and arrays count
    // once, and once for each value inside them); what a message would add
    // beyond it is dropped.
    static constexpr std::size_t kMaxNodes = 10000;
    // Distinct message names whose last text is kept.
    static constexpr std::size_t kMaxRawMessages = 1000;

    GameData();

    // Stores `value` under the path (package, message, ...). Returns false
    // when some of it was dropped for want of room.
    bool Merge(const std::vector<std::string>& path, const GameJson& value);
    // The same for a dotted name ("Char.Vitals").
    bool Merge(std::string_view dottedName, const GameJson& value);
    // The text of the last message of that name, as it came.
    void KeepRaw(std::string_view name, std::string text);

    const GameJson& Tree() const { return m_tree; }
    // The value at a dotted path ("Char.Vitals.hp", "MSDP.HEALTH",
    // "Room.Info.exits.n"); a number indexes an array. Null when absent.
    const GameJson* Find(std::string_view dottedPath) const;
    // A single value (text, number, true/false) as text; nothing for objects,
    // arrays, null and paths the tree does not hold.
    std::optional<std::string> ScalarText(std::string_view dottedPath) const;
    // The last message of each name, in the order the names first came.
    const std::vector<std::pair<std::string, std::string>>& RawMessages() const { return m_raw; }

    std::size_t Nodes() const { return m_nodes; }
    bool Empty() const { return m_tree.empty(); }
    void Clear();

private:
    bool mergeInto(GameJson& target, const GameJson& value);
    bool replace(GameJson& slot, const GameJson& value, bool existed);

    GameJson m_tree;
    std::size_t m_nodes = 1;
    std::vector<std::pair<std::string, std::string>> m_raw;
};

// Counts a value as the tree does: itself and everything inside it.
std::size_t GameJsonNodes(const GameJson& value);

// The key of an object that matches `name`: exactly if there is one, else
// without regard to case; end() when none does.
GameJson::const_iterator FindKeyNoCase(const GameJson& object, std::string_view name);

// Every "@{name}" of the text whose name the tree holds as a single value,
// replaced by that value. Other "@{...}" stay as they are, so texts written
// before game data existed do not change. Line breaks and other control
// characters of a value become spaces: a server cannot add commands of its
// own to a player's text.
std::string ExpandGameData(std::string_view text, const GameData& data);
