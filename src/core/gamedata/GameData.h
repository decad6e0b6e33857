#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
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
    // Keys of one object: a server's object of more keeps its first ones.
    static constexpr std::size_t kMaxKeys = 1000;
    // One text (a value or a key) keeps at most its first bytes.
    static constexpr std::size_t kMaxString = 8 * 1024;
    // The texts of the tree (values and keys) and the kept messages together:
    // a value that would take them past it is dropped. The node bound alone
    // let a server fill the tree with thousands of long texts.
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;
    // Levels of names and nesting together: "A.B" {"c": [1]} is four deep.
    static constexpr std::size_t kMaxDepth = 64;
    // Distinct message names whose last text is kept, and how much of each.
    static constexpr std::size_t kMaxRawMessages = 1000;
    static constexpr std::size_t kMaxRawText = 16 * 1024;

    GameData();

    // Stores `value` under the path (package, message, ...). Returns false
    // when some of it was dropped for want of room.
    bool Merge(const std::vector<std::string>& path, GameJson value);
    // The same for a dotted name ("Char.Vitals").
    bool Merge(std::string_view dottedName, GameJson value);
    // The text of the last message of that name, as it came.
    void KeepRaw(std::string_view name, std::string text);
    // A reader of the server's data cut something of it on the way in.
    void NoteCutKeys() { m_cuts |= kCutKeys; }
    void NoteCutText() { m_cuts |= kCutText; }
    // Takes away the packages (and their kept messages) whose name `drop`
    // says: the server no longer sends them.
    template <class Pred>
    void RemovePackages(Pred drop);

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
    // Bytes of the texts of the tree and of the kept messages.
    std::size_t Bytes() const { return m_bytes + m_rawBytes; }
    bool Empty() const { return m_tree.empty(); }
    void Clear();

    // What was cut or dropped for want of room since the data was cleared,
    // each kind said once: sentences for the negotiation diagnostics, empty
    // when there is nothing new to say.
    std::string TakeNotices();

private:
    enum Cut : unsigned {
        kCutNodes = 1,
        kCutBytes = 2,
        kCutKeys = 4,
        kCutText = 8,
        kCutDepth = 16,
        kCutRaw = 32,
    };

    bool mergeInto(GameJson& target, GameJson value);
    bool replace(GameJson& slot, GameJson value, bool existed, std::size_t keyBytes);
    void removeRaw(std::size_t index);
    GameJson::object_t::iterator removePackage(GameJson::object_t::iterator it);

    GameJson m_tree;
    std::size_t m_nodes = 1;
    std::size_t m_bytes = 0;
    std::size_t m_rawBytes = 0;
    unsigned m_cuts = 0;
    unsigned m_told = 0;
    std::vector<std::pair<std::string, std::string>> m_raw;
};

template <class Pred>
void GameData::RemovePackages(Pred drop) {
    for (std::size_t i = m_raw.size(); i-- > 0;) {
        const std::string& name = m_raw[i].first;
        if (drop(std::string_view(name).substr(0, name.find('.'))))
            removeRaw(i);
    }
    auto& object = m_tree.get_ref<GameJson::object_t&>();
    for (auto it = object.begin(); it != object.end();) {
        if (drop(std::string_view(it->first)))
            it = removePackage(it);
        else
            ++it;
    }
}

// A value as a whole number: integers, numbers with a fraction (cut
// toward zero) and strings of digits with an optional '-'. Numbers past
// the range of long long are held at its ends, never cast out of range;
// nothing for other values, NaN and strings that are not all digits.
std::optional<long long> GameNumber(const GameJson& value);
// A string of digits with an optional leading '-', all of it; nothing when
// it is anything else or does not fit a long long.
std::optional<long long> ReadWholeNumber(std::string_view text);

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

// "@{password}" (in any letter case) names the world's password in a connect
// text. A game may send a value of that name; it must never stand in for the
// password, nor make the player's text look filled in.
bool NamesThePassword(std::string_view name);
