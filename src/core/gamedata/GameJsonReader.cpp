/*
 * Reads a server's JSON through nlohmann's SAX interface, applying GameData's limits while the
 * value is built rather than afterwards. Builder keeps a stack of open containers, each object
 * with an index from key to position, so a repeated key replaces its value in place. Texts and
 * keys are cut to kMaxString, and a new key past kMaxKeys drops its value together with everything
 * inside it. ObjectBuilder applies the same index-and-limit rule to objects that other code fills.
 * ReadGameJson reports the value, whether it parsed, and which cuts happened, for the caller to
 * pass on through NoteCutKeys and NoteCutText.
 */
#include "gamedata/GameJsonReader.h"

#include <exception>
#include <utility>
#include <vector>

bool CutText(std::string& text, std::size_t max) {
    if (text.size() <= max)
        return false;
    std::size_t end = max;
    // text[max] is the first byte dropped; while it is a UTF-8 continuation byte (10xxxxxx) the
    // cut moves back, so no character is split. With max 5 and a two-byte letter at bytes 4 and 5,
    // the text keeps 4 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return true;
}

// A repeated key replaces its value and keeps its first position; a new key past m_maxKeys is
// refused with false.
bool ObjectBuilder::Put(std::string key, GameJson value) {
    auto& object = m_object.get_ref<GameJson::object_t&>();
    if (auto found = m_index.find(key); found != m_index.end()) {
        object.begin()[static_cast<std::ptrdiff_t>(found->second)].second = std::move(value);
        return true;
    }
    if (m_index.size() >= m_maxKeys)
        return false;
    // Known to be absent: appended without the object's own search.
    object.GameJson::object_t::Container::emplace_back(key, std::move(value));
    m_index.emplace(std::move(key), object.size() - 1);
    return true;
}

GameJson ObjectBuilder::Take() {
    // The positions belong to the object handed out, so the index is cleared and a fresh empty
    // object is left for further use.
    m_index.clear();
    return std::exchange(m_object, GameJson::object());
}

namespace {

// Builds the value as the parser reads it. The containers open at a time
// are each the last value put into their parent, so pointers to them stay
// valid while they are open.
class Builder {
public:
    using number_integer_t = GameJson::number_integer_t;
    using number_unsigned_t = GameJson::number_unsigned_t;
    using number_float_t = GameJson::number_float_t;
    using string_t = GameJson::string_t;
    using binary_t = GameJson::binary_t;

    GameJsonRead result;

    // Each callback returns true so the parser carries on; only parse_error stops it.
    bool null() { return put(nullptr), true; }
    bool boolean(bool v) { return put(v), true; }
    bool number_integer(number_integer_t v) { return put(v), true; }
    bool number_unsigned(number_unsigned_t v) { return put(v), true; }
    bool number_float(number_float_t v, const string_t&) { return put(v), true; }
    // Binary values are stored as null.
    bool binary(binary_t&) { return put(nullptr), true; }
    bool string(string_t& v) {
        // CutText is called before the || so that every string is cut, not just the ones after the
        // first cut.
        result.cutText = CutText(v, GameData::kMaxString) || result.cutText;
        return put(std::move(v)), true;
    }
    bool start_object(std::size_t) { return open(GameJson::object()); }
    bool start_array(std::size_t) { return open(GameJson::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& k) {
        // Keys inside a dropped value are ignored along with it.
        if (m_skipping > 0)
            return true;
        Frame& f = m_open.back();
        result.cutText = CutText(k, GameData::kMaxString) || result.cutText;
        // A key already in the object may still replace its value at the limit; only a new key
        // past kMaxKeys is skipped, and its value is dropped by put.
        f.skipKey = !f.index.contains(k) && f.index.size() >= GameData::kMaxKeys;
        if (f.skipKey)
            result.cutKeys = true;
        else
            f.key = std::move(k);
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        // Returning false makes sax_parse stop and return false.
        return false;
    }

private:
    // One open container; for an object, index maps each key to its position and key holds the key
    // waiting for its value.
    struct Frame {
        GameJson* container;
        std::unordered_map<std::string, std::size_t> index;
        std::string key;
        bool skipKey = false;
    };

    // Where the value went; null when it is dropped.
    GameJson* put(GameJson value) {
        if (m_skipping > 0)
            return nullptr;
        // A value outside any container is the whole result.
        if (m_open.empty()) {
            result.value = std::move(value);
            return &result.value;
        }
        Frame& f = m_open.back();
        if (f.container->is_array()) {
            auto& array = f.container->get_ref<GameJson::array_t&>();
            // Arrays take every value; only object keys are bounded here.
            array.push_back(std::move(value));
            return &array.back();
        }
        if (f.skipKey)
            return nullptr;
        auto& object = f.container->get_ref<GameJson::object_t&>();
        if (auto found = f.index.find(f.key); found != f.index.end()) {
            auto& slot = object.begin()[static_cast<std::ptrdiff_t>(found->second)].second;
            slot = std::move(value);
            return &slot;
        }
        // The index already said the key is new, so it is appended without the object's own
        // search.
        object.GameJson::object_t::Container::emplace_back(f.key, std::move(value));
        f.index.emplace(std::move(f.key), object.size() - 1);
        // The pointer stays valid while this value is open, because nothing else is added to its
        // parent until it closes.
        return &object.back().second;
    }

    bool open(GameJson empty) {
        if (GameJson* placed = put(std::move(empty)))
            m_open.push_back(Frame{placed, {}, {}, false});
        else
            ++m_skipping;
        return true;
    }

    bool close() {
        if (m_skipping > 0)
            --m_skipping;
        else if (!m_open.empty())
            m_open.pop_back();
        return true;
    }

    std::vector<Frame> m_open;
    int m_skipping = 0; // depth inside a value that is dropped
};

} // namespace

GameJsonRead ReadGameJson(std::string_view text) {
    Builder builder;
    try {
        // Any std::exception thrown while parsing counts as an invalid text.
        builder.result.valid = GameJson::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception&) {
        builder.result.valid = false;
    }
    if (!builder.result.valid)
        builder.result.value = nullptr;
    return std::move(builder.result);
}
