/*
 * Keeps one bounded tree of a server's data plus the last raw text of each message name. Merge
 * splits the name, cuts long texts, checks depth, then walks or creates packages by
 * case-insensitive name and either merges object keys one by one (mergeInto) or replaces the value
 * whole. Every change to a tree value goes through replace, which weighs old and new with WeightOf
 * and keeps m_nodes and m_bytes equal to the tree's totals, refusing growth past kMaxNodes or
 * kMaxBytes. KeepRaw spends the same byte budget, and each refusal or cut sets a bit that
 * TakeNotices reports once until Clear.
 */
#include "gamedata/GameData.h"

#include "gamedata/GameJsonReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits on every dot, keeping empty parts: "Char.Vitals" gives {"Char", "Vitals"}, "A..B" gives
// {"A", "", "B"}, and "" gives one empty part.
std::vector<std::string> SplitDots(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        // On the last part dot is npos, so the length wraps to a huge value and substr takes the
        // rest of the name.
        parts.emplace_back(name.substr(start, dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

// The exact key is tried first, so "hp" finds "hp" even when "HP" comes earlier in the object;
// only then does a linear scan ignore case.
GameJson::iterator FindKeyNoCase(GameJson& object, std::string_view name) {
    auto exact = object.find(std::string(name));
    if (exact != object.end())
        return exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsNoCase(it.key(), name))
            return it;
    return object.end();
}

std::optional<std::size_t> IndexOf(std::string_view text) {
    // Nine digits at most (999999999) keeps the value from overflowing size_t. Only plain digits
    // count, so "-1" and "+1" are no index, while "007" is 7.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

} // namespace

std::optional<long long> ReadWholeNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+' or spaces, and a value outside long long gives an
    // error, so "42" is 42, while "42x" and "99999999999999999999" give nothing.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

std::optional<long long> GameNumber(const GameJson& value) {
    using Limits = std::numeric_limits<long long>;
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // An unsigned value above the long long range is held at its largest value rather than
        // wrapping negative.
        return n > static_cast<std::uint64_t>(Limits::max()) ? Limits::max()
                                                              : static_cast<long long>(n);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d))
            return std::nullopt;
        // 2^63 is the first double past the range; casting it is undefined.
        constexpr double kLimit = 9223372036854775808.0;
        // Infinities fall into these two bounds as well; anything left converts by truncation
        // toward zero, so 3.9 gives 3 and -3.9 gives -3.
        if (d >= kLimit)
            return Limits::max();
        if (d <= -kLimit)
            return Limits::min();
        return static_cast<long long>(d);
    }
    if (value.is_string())
        return ReadWholeNumber(value.get_ref<const std::string&>());
    // Booleans, null, objects and arrays are not numbers.
    return std::nullopt;
}

// Counts the same way WeightOf counts nodes: {"a": [1, 2]} is 1 + (1 + 2) = 4.
std::size_t GameJsonNodes(const GameJson& value) {
    std::size_t n = 1;
    if (value.is_structured())
        for (const auto& child : value)
            n += GameJsonNodes(child);
    return n;
}

// The same lookup as the mutable overload above, for callers holding a const tree.
GameJson::const_iterator FindKeyNoCase(const GameJson& object, std::string_view name) {
    auto exact = object.find(std::string(name));
    if (exact != object.end())
        return exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsNoCase(it.key(), name))
            return it;
    return object.end();
}

namespace {

// What a value costs the tree; replace compares a slot's weight before and after to move the
// running totals.
struct Weight {
    std::size_t nodes = 0;
    std::size_t bytes = 0; // of texts: values and keys
    std::size_t depth = 0; // levels of arrays and objects
};

// A scalar has depth 0 and a container has one more than its deepest child. For {"c": [1]} the
// array has depth 1 and the object 2, with 3 nodes and 1 byte for the key "c"; the key naming the
// value itself is left to the caller.
Weight WeightOf(const GameJson& value) {
    Weight w{1, 0, 0};
    if (value.is_string()) {
        w.bytes = value.get_ref<const std::string&>().size();
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const Weight child = WeightOf(*it);
            w.nodes += child.nodes;
            w.bytes += it.key().size() + child.bytes;
            w.depth = std::max(w.depth, child.depth);
        }
        ++w.depth;
    } else if (value.is_array()) {
        for (const auto& child : value) {
            const Weight c = WeightOf(child);
            w.nodes += c.nodes;
            w.bytes += c.bytes;
            w.depth = std::max(w.depth, c.depth);
        }
        ++w.depth;
    }
    return w;
}

// Cuts every text of the value to the longest one the tree keeps; true when
// one was cut. Keys were cut by the readers, which build the objects.
bool CutTexts(GameJson& value) {
    if (value.is_string())
        return CutText(value.get_ref<std::string&>(), GameData::kMaxString);
    bool cut = false;
    // The recursive call comes before the || so that every child is visited even after one was
    // cut.
    if (value.is_structured())
        for (auto& child : value)
            cut = CutTexts(child) || cut;
    return cut;
}

} // namespace

// The empty object is the one node that m_nodes starts from.
GameData::GameData() : m_tree(GameJson::object()) {}

void GameData::Clear() {
    m_tree = GameJson::object();
    m_nodes = 1;
    m_bytes = 0;
    m_rawBytes = 0;
    m_cuts = 0;
    // Clearing m_told lets each kind of cut be told again after the data starts over.
    m_told = 0;
    m_raw.clear();
}

std::string GameData::TakeNotices() {
    // Only kinds cut and not yet told are said: with m_cuts 10 (bytes and text) and m_told 2, only
    // the text sentence comes out. The sentences are joined by spaces in a fixed order.
    const unsigned fresh = m_cuts & ~m_told;
    m_told |= m_cuts;
    std::string out;
    auto say = [&](Cut cut, const std::string& text) {
        if (fresh & cut)
            out += (out.empty() ? "" : " ") + text;
    };
    say(kCutNodes, "The game data holds " + std::to_string(kMaxNodes) +
                      " values; further ones are dropped.");
    say(kCutBytes, "The game data holds " + std::to_string(kMaxBytes / (1024 * 1024)) +
                      " MiB of text; further values are dropped.");
    say(kCutKeys, "A game data object had more than " + std::to_string(kMaxKeys) +
                     " keys; only its first " + std::to_string(kMaxKeys) + " are kept.");
    say(kCutText, "Game data texts longer than " + std::to_string(kMaxString / 1024) +
                     " KiB are kept cut to their first " + std::to_string(kMaxString / 1024) +
                     " KiB.");
    say(kCutDepth, "Game data nested deeper than " + std::to_string(kMaxDepth) +
                      " levels, names included, was dropped.");
    say(kCutRaw, "Messages longer than " + std::to_string(kMaxRawText / 1024) +
                    " KiB are shown cut in the game data window.");
    return out;
}

// Only growth is checked: a replacement that adds no nodes and no bytes always succeeds. keyBytes
// charges the key of a newly added slot. For a slot {"hp": 340} (2 nodes, 2 bytes) replaced by
// {"hp": 300, "maxhp": 500} (3 nodes, 7 bytes), the totals grow by 1 node and 5 bytes. On refusal
// the slot and the totals are left untouched.
bool GameData::replace(GameJson& slot, GameJson value, bool existed, std::size_t keyBytes) {
    const Weight before = existed ? WeightOf(slot) : Weight{};
    Weight after = WeightOf(value);
    after.bytes += keyBytes;
    if (after.nodes > before.nodes && m_nodes + (after.nodes - before.nodes) > kMaxNodes) {
        m_cuts |= kCutNodes;
        return false;
    }
    // The byte bound covers the kept raw messages as well, so both draw on one budget.
    if (after.bytes > before.bytes &&
        m_bytes + m_rawBytes + (after.bytes - before.bytes) > kMaxBytes) {
        m_cuts |= kCutBytes;
        return false;
    }
    m_nodes = m_nodes + after.nodes - before.nodes;
    m_bytes = m_bytes + after.bytes - before.bytes;
    slot = std::move(value);
    return true;
}

bool GameData::mergeInto(GameJson& target, GameJson value) {
    // target and value are both objects: a partial update. Each key of the
    // message replaces its value whole: a room's exits are the new ones, not
    // the old and the new together.
    //
    // The object keeps its keys in the order they came, and looks a key up
    // by comparing it with each. A message of many keys into a package of
    // many would compare every pair, so the keys are looked up through an
    // index here.
    auto& object = target.get_ref<GameJson::object_t&>();
    // Keys are looked up here by exact spelling only, so an incoming "HP" becomes a new key beside
    // an existing "hp".
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(object.size() + value.size());
    for (std::size_t i = 0; i < object.size(); ++i)
        index.emplace(object.begin()[static_cast<std::ptrdiff_t>(i)].first, i);
    bool complete = true;
    auto& incoming = value.get_ref<GameJson::object_t&>();
    for (auto& [key, child] : incoming) {
        if (auto found = index.find(key); found != index.end()) {
            auto& slot = object.begin()[static_cast<std::ptrdiff_t>(found->second)].second;
            // replace is evaluated first so every key is tried even after an earlier one was
            // refused.
            complete = replace(slot, std::move(child), true, 0) && complete;
            continue;
        }
        // Refused new keys set the key bit and are skipped; keys that already exist can still be
        // replaced.
        if (object.size() >= kMaxKeys) {
            m_cuts |= kCutKeys;
            complete = false;
            continue;
        }
        // A null slot with existed set to false weighs the whole incoming value plus its key
        // bytes.
        GameJson added;
        if (!replace(added, std::move(child), false, key.size())) {
            complete = false;
            continue;
        }
        // The index holds views of the keys: none may move while it lives.
        if (object.size() == object.capacity()) {
            // Grows the capacity geometrically with a floor of 16 and a cap of kMaxKeys; since
            // size is below kMaxKeys here, there is always room for one more key. The rebuild is
            // needed because moving strings can relocate their bytes, which would leave the views
            // pointing at freed memory.
            object.reserve(std::min(kMaxKeys, std::max<std::size_t>(16, object.size() * 2)));
            index.clear();
            for (std::size_t i = 0; i < object.size(); ++i)
                index.emplace(object.begin()[static_cast<std::ptrdiff_t>(i)].first, i);
        }
        // Known to be absent: appended without the object's own search.
        object.GameJson::object_t::Container::emplace_back(key, std::move(added));
        // The view must point to the key now stored in the object, not to the incoming one, which
        // dies with value.
        index.emplace(object.back().first, object.size() - 1);
    }
    return complete;
}

bool GameData::Merge(const std::vector<std::string>& path, GameJson value) {
    // An empty path stores nothing and counts as success.
    if (path.empty())
        return true;
    if (CutTexts(value))
        m_cuts |= kCutText;
    // The depth is checked after texts are cut and before anything is touched: "Char.Vitals"
    // {"hp": 340} is 2 + 1 = 3 levels.
    if (path.size() + WeightOf(value).depth > kMaxDepth) {
        m_cuts |= kCutDepth;
        return false;
    }
    GameJson* node = &m_tree;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        auto it = FindKeyNoCase(*node, path[i]);
        // A missing name becomes a new key, an empty package on the way or the value itself at the
        // end.
        if (it == node->end()) {
            if (node->size() >= kMaxKeys) {
                m_cuts |= kCutKeys;
                return false;
            }
            auto& object = node->get_ref<GameJson::object_t&>();
            GameJson added = last ? std::move(value) : GameJson::object();
            // The key is appended as a null placeholder so replace can weigh it as new; on refusal
            // it is popped, and since replace left the totals alone, nothing is counted. Packages
            // created on earlier steps stay in place.
            if (!replace(object.GameJson::object_t::Container::emplace_back(path[i], nullptr).second,
                         std::move(added), false, path[i].size())) {
                object.GameJson::object_t::Container::pop_back();
                return false;
            }
            if (last)
                return true;
            node = &object.back().second;
            continue;
        }
        if (last) {
            // Two objects merge key by key; any other pairing, such as a number over an object,
            // replaces the value whole.
            if (it->is_object() && value.is_object())
                return mergeInto(*it, std::move(value));
            return replace(*it, std::move(value), true, 0);
        }
        if (!it->is_object()) {
            // A message of this name held a value; now it is a package of
            // messages as well. The latest word wins.
            if (!replace(*it, GameJson::object(), true, 0))
                return false;
        }
        node = &*it;
    }
    return true;
}

bool GameData::Merge(std::string_view dottedName, GameJson value) {
    return Merge(SplitDots(dottedName), std::move(value));
}

void GameData::KeepRaw(std::string_view name, std::string text) {
    // The text is cut to kMaxRawText before it is weighed against the byte budget.
    if (CutText(text, kMaxRawText))
        m_cuts |= kCutRaw;
    std::size_t found = m_raw.size();
    for (std::size_t i = 0; i < m_raw.size(); ++i)
        if (EqualsNoCase(m_raw[i].first, name)) {
            found = i;
            break;
        }
    const std::size_t before = found < m_raw.size() ? m_raw[found].second.size() : 0;
    // A new name costs its own bytes as well; a known name keeps its first spelling and place, so
    // only the text's growth counts: 100 bytes replaced by 150 adds 50.
    const std::size_t adds = text.size() + (found < m_raw.size() ? 0 : name.size());
    if (adds > before && m_bytes + m_rawBytes + (adds - before) > kMaxBytes) {
        m_cuts |= kCutBytes;
        return;
    }
    if (found < m_raw.size()) {
        m_rawBytes = m_rawBytes - before + text.size();
        m_raw[found].second = std::move(text);
        return;
    }
    // A new name past kMaxRawMessages is not kept.
    if (m_raw.size() >= kMaxRawMessages)
        return;
    m_rawBytes += adds;
    m_raw.emplace_back(std::string(name), std::move(text));
}

void GameData::removeRaw(std::size_t index) {
    // Takes back both the name and the text, as KeepRaw counted them.
    m_rawBytes -= m_raw[index].first.size() + m_raw[index].second.size();
    m_raw.erase(m_raw.begin() + static_cast<std::ptrdiff_t>(index));
}

// Subtracts the package's weight plus its key, as Merge charged when it created the package, and
// returns the next position so RemovePackages can go on erasing.
GameJson::object_t::iterator GameData::removePackage(GameJson::object_t::iterator it) {
    const Weight w = WeightOf(it->second);
    m_nodes -= w.nodes;
    m_bytes -= w.bytes + it->first.size();
    return m_tree.get_ref<GameJson::object_t&>().erase(it);
}

const GameJson* GameData::Find(std::string_view dottedPath) const {
    if (dottedPath.empty())
        return nullptr;
    const GameJson* node = &m_tree;
    // Objects are entered by case-insensitive key and arrays by a digit index; a scalar with parts
    // still left ends the search. With {"A": [10, 20]}, "A.1" gives 20, while "A.2" and "A.x" give
    // null.
    for (const std::string& part : SplitDots(dottedPath)) {
        if (node->is_object()) {
            auto it = FindKeyNoCase(*node, part);
            if (it == node->end())
                return nullptr;
            node = &*it;
        } else if (node->is_array()) {
            const auto index = IndexOf(part);
            if (!index || *index >= node->size())
                return nullptr;
            node = &(*node)[*index];
        } else {
            return nullptr;
        }
    }
    return node;
}

std::optional<std::string> GameData::ScalarText(std::string_view dottedPath) const {
    const GameJson* value = Find(dottedPath);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return value->get<bool>() ? "true" : "false";
    // Numbers use the JSON spelling: 340 gives "340". Strings come back without quotes.
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

// ORing with 0x20 turns A to Z into a to z and leaves the lowercase letters as they are, and only
// a letter's two cases map onto that letter, so this is an ASCII case-insensitive match:
// "PassWord" is true.
bool NamesThePassword(std::string_view name) {
    constexpr std::string_view kPassword = "password";
    if (name.size() != kPassword.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((name[i] | 0x20) != kPassword[i])
            return false;
    return true;
}

std::string ExpandGameData(std::string_view text, const GameData& data) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find("@{", pos);
        if (start == std::string_view::npos)
            break;
        // The name ends at the first '}' after "@{"; without one, the rest of the text is appended
        // unchanged below.
        const std::size_t end = text.find('}', start + 2);
        if (end == std::string_view::npos)
            break;
        const std::string_view name = text.substr(start + 2, end - start - 2);
        // A name holding '{', a space or a tab is not looked up, which is what makes "@{@{...}"
        // retry at the inner "@{".
        const auto value = name.find_first_of("{ \t") == std::string_view::npos &&
                                   !NamesThePassword(name)
                               ? data.ScalarText(name)
                               : std::nullopt;
        if (!value) {
            // Not a name the tree holds: the text stays, and the search goes
            // on past the "@{" only, so "@{@{Char.Vitals.hp}" still expands.
            out.append(text.substr(pos, start + 2 - pos));
            pos = start + 2;
            continue;
        }
        // With Char.Vitals.hp at 340, "hp @{Char.Vitals.hp}/@{x}" becomes "hp 340/@{x}".
        out.append(text.substr(pos, start - pos));
        for (char c : *value)
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        pos = end + 1;
    }
    out.append(text.substr(pos));
    return out;
}
