#include "gamedata/GameData.h"

#include <cctype>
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

std::vector<std::string> SplitDots(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = name.find('.', start);
        parts.emplace_back(name.substr(start, dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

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

std::size_t GameJsonNodes(const GameJson& value) {
    std::size_t n = 1;
    if (value.is_structured())
        for (const auto& child : value)
            n += GameJsonNodes(child);
    return n;
}

GameJson::const_iterator FindKeyNoCase(const GameJson& object, std::string_view name) {
    auto exact = object.find(std::string(name));
    if (exact != object.end())
        return exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (EqualsNoCase(it.key(), name))
            return it;
    return object.end();
}

GameData::GameData() : m_tree(GameJson::object()) {}

void GameData::Clear() {
    m_tree = GameJson::object();
    m_nodes = 1;
    m_raw.clear();
}

bool GameData::replace(GameJson& slot, const GameJson& value, bool existed) {
    const std::size_t before = existed ? GameJsonNodes(slot) : 0;
    const std::size_t after = GameJsonNodes(value);
    if (after > before && m_nodes + (after - before) > kMaxNodes)
        return false;
    m_nodes = m_nodes + after - before;
    slot = value;
    return true;
}

bool GameData::mergeInto(GameJson& target, const GameJson& value) {
    // target and value are both objects: a partial update. Each key of the
    // message replaces its value whole: a room's exits are the new ones, not
    // the old and the new together.
    //
    // The object keeps its keys in the order they came, and looks a key up
    // by comparing it with each. A message of thousands of keys into a
    // package of thousands (a hostile server's, or a large MSDP table) would
    // compare every pair, so the keys are looked up through an index here.
    auto& object = target.get_ref<GameJson::object_t&>();
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(object.size() + value.size());
    for (std::size_t i = 0; i < object.size(); ++i)
        index.emplace(object.begin()[static_cast<std::ptrdiff_t>(i)].first, i);
    bool complete = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (auto found = index.find(it.key()); found != index.end()) {
            auto& slot = object.begin()[static_cast<std::ptrdiff_t>(found->second)].second;
            complete = replace(slot, *it, true) && complete;
            continue;
        }
        GameJson added;
        if (!replace(added, *it, false)) {
            complete = false;
            continue;
        }
        // Known to be absent: appended without the object's own search.
        object.GameJson::object_t::Container::emplace_back(it.key(), std::move(added));
        index.emplace(it.key(), object.size() - 1);
    }
    return complete;
}

bool GameData::Merge(const std::vector<std::string>& path, const GameJson& value) {
    if (path.empty())
        return true;
    GameJson* node = &m_tree;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool last = i + 1 == path.size();
        auto it = FindKeyNoCase(*node, path[i]);
        if (it == node->end()) {
            if (m_nodes + 1 > kMaxNodes)
                return false;
            if (last) {
                GameJson added;
                if (!replace(added, value, false))
                    return false;
                (*node)[path[i]] = std::move(added);
                return true;
            }
            ++m_nodes;
            node = &((*node)[path[i]] = GameJson::object());
            continue;
        }
        if (last) {
            if (it->is_object() && value.is_object())
                return mergeInto(*it, value);
            return replace(*it, value, true);
        }
        if (!it->is_object()) {
            // A message of this name held a value; now it is a package of
            // messages as well. The latest word wins.
            if (!replace(*it, GameJson::object(), true))
                return false;
        }
        node = &*it;
    }
    return true;
}

bool GameData::Merge(std::string_view dottedName, const GameJson& value) {
    return Merge(SplitDots(dottedName), value);
}

void GameData::KeepRaw(std::string_view name, std::string text) {
    for (auto& [kept, last] : m_raw) {
        if (EqualsNoCase(kept, name)) {
            last = std::move(text);
            return;
        }
    }
    if (m_raw.size() < kMaxRawMessages)
        m_raw.emplace_back(std::string(name), std::move(text));
}

const GameJson* GameData::Find(std::string_view dottedPath) const {
    if (dottedPath.empty())
        return nullptr;
    const GameJson* node = &m_tree;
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
    if (value->is_number())
        return value->dump();
    return std::nullopt;
}

std::string ExpandGameData(std::string_view text, const GameData& data) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find("@{", pos);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = text.find('}', start + 2);
        if (end == std::string_view::npos)
            break;
        const std::string_view name = text.substr(start + 2, end - start - 2);
        const auto value = name.find_first_of("{ \t") == std::string_view::npos
                               ? data.ScalarText(name)
                               : std::nullopt;
        if (!value) {
            // Not a name the tree holds: the text stays, and the search goes
            // on past the "@{" only, so "@{@{Char.Vitals.hp}" still expands.
            out.append(text.substr(pos, start + 2 - pos));
            pos = start + 2;
            continue;
        }
        out.append(text.substr(pos, start - pos));
        for (char c : *value)
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        pos = end + 1;
    }
    out.append(text.substr(pos));
    return out;
}
