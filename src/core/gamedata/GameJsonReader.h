#pragma once

#include "gamedata/GameData.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// An object built key by key in time linear in its keys: the tree's objects
// keep their keys in the order they came and find a key by comparing it
// with each, so thousands of keys put one by one would compare every pair.
// A key that comes again replaces its value where it stands. Holds at most
// `maxKeys` keys; a new key past them is refused.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::size_t maxKeys = GameData::kMaxKeys) : m_maxKeys(maxKeys) {}

    // False when the object is full and the key is new: the value is dropped.
    bool Put(std::string key, GameJson value);
    std::size_t Size() const { return m_index.size(); }
    GameJson Take();

private:
    std::size_t m_maxKeys;
    GameJson m_object = GameJson::object();
    std::unordered_map<std::string, std::size_t> m_index;
};

struct GameJsonRead {
    GameJson value;          // null when the text was not valid JSON
    bool valid = false;
    bool cutKeys = false;    // an object had more than GameData::kMaxKeys keys
    bool cutText = false;    // a text or key was longer than GameData::kMaxString
};

// Reads a server's JSON text into the tree's kind of value without the cost
// of ordered insertion: each object keeps its first GameData::kMaxKeys keys,
// each text and key its first GameData::kMaxString bytes. Never throws.
GameJsonRead ReadGameJson(std::string_view text);

// Cuts `text` to at most `max` bytes, never inside a UTF-8 character. True
// when it was cut.
bool CutText(std::string& text, std::size_t max);
