#pragma once

#include "base/AppSettings.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// JSON texts carry 8-bit bytes as the Unicode characters of the same code.
nlohmann::ordered_json BytesToJson(const std::string& bytes);
// Throws JsonError for a value that is not a string or holds a character
// above U+00FF.
std::string JsonToBytes(const nlohmann::ordered_json& value, const char* what);

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads all of standard input as one JSON document; throws JsonError with a
// readable message when it is not JSON.
nlohmann::ordered_json ReadJsonFromStdin();

// Field helpers with clear errors: a missing optional field gives the default.
std::string StringField(const nlohmann::ordered_json& object, const char* key, const std::string& fallback);
long long IntField(const nlohmann::ordered_json& object, const char* key, long long fallback);
const nlohmann::ordered_json& ArrayField(const nlohmann::ordered_json& object, const char* key);
// The optional "charset" field: "auto", "utf-8", "windows-1252" or "7bit";
// without it the 7-bit reading. Whether it was given goes to `given`.
CharacterSet CharsetField(const nlohmann::ordered_json& object, bool* given = nullptr);

void PrintJson(const nlohmann::ordered_json& value);
