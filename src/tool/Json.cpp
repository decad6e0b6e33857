/*
 * Converts between the 8-bit texts the client works with and JSON strings, and holds the reading,
 * field lookup and printing helpers the tool commands share. Each byte maps to the Unicode
 * character of the same code, so output is always valid UTF-8, while input is limited to
 * U+0000..U+00FF. Every failure is raised as a JsonError, which the commands here catch to exit
 * with status 1.
 */
#include "Json.h"

#include <iostream>
#include <iterator>

nlohmann::ordered_json BytesToJson(const std::string& bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // Bytes 0x80..0xFF become two-byte UTF-8. For example, 0xE9 gives 0xC0|3 = 0xC3, then
            // 0x80|0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::string JsonToBytes(const nlohmann::ordered_json& value, const char* what) {
    if (!value.is_string())
        throw JsonError(std::string(what) + " must be a string");
    const std::string& utf8 = value.get_ref<const std::string&>();
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            unsigned char d = static_cast<unsigned char>(utf8[++i]);
            bytes += static_cast<char>(((c & 0x03) << 6) | (d & 0x3F));
        } else {
            throw JsonError(std::string(what) +
                            " holds a character above U+00FF; texts are 8-bit (Latin-1)");
        }
    }
    return bytes;
}

nlohmann::ordered_json ReadJsonFromStdin() {
    // Reads to end of file, so the whole input must be a single JSON document.
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    try {
        return nlohmann::ordered_json::parse(input);
    } catch (const nlohmann::json::parse_error& e) {
        throw JsonError(std::string("standard input is not valid JSON: ") + e.what());
    }
}

std::string StringField(const nlohmann::ordered_json& object, const char* key, const std::string& fallback) {
    auto it = object.find(key);
    // A null value counts as absent, so writing null yields the fallback, just as leaving the key
    // out does.
    if (it == object.end() || it->is_null())
        return fallback;
    return JsonToBytes(*it, key);
}

long long IntField(const nlohmann::ordered_json& object, const char* key, long long fallback) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    // Booleans are accepted as 1 and 0, so flags written as true or false work. A fractional
    // number or a string is rejected.
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (!it->is_number_integer())
        throw JsonError(std::string(key) + " must be a whole number");
    return it->get<long long>();
}

const nlohmann::ordered_json& ArrayField(const nlohmann::ordered_json& object, const char* key) {
    // A missing or null array yields this static empty array, so the returned reference stays
    // valid after the call and a loop over it does nothing.
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::array();
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return empty;
    if (!it->is_array())
        throw JsonError(std::string(key) + " must be an array");
    return *it;
}

void PrintJson(const nlohmann::ordered_json& value) { std::cout << value.dump() << '\n'; }

CharacterSet CharsetField(const nlohmann::ordered_json& object, bool* given) {
    // given reports only whether the key exists. The value is still checked below, and an unknown
    // name throws.
    const bool present = object.contains("charset");
    if (given)
        *given = present;
    const std::string name = StringField(object, "charset", "7bit");
    if (name == "auto")
        return CharacterSet::Automatic;
    if (name == "utf-8")
        return CharacterSet::Utf8;
    if (name == "windows-1252")
        return CharacterSet::Windows1252;
    if (name == "7bit")
        return CharacterSet::SevenBit;
    throw JsonError("charset must be \"auto\", \"utf-8\", \"windows-1252\" or \"7bit\"");
}
