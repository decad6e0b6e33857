#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Builds byte strings from a mix of hex bytes and quoted text, the way the
// file layouts are written down: Bytes{0x07, "Default", 0x00}.
struct Bytes {
    struct Part {
        std::string text;
        Part(int byte) : text(1, static_cast<char>(byte)) {}
        Part(const char* s) : text(s) {}
        Part(std::string s) : text(std::move(s)) {}
    };
    Bytes(std::initializer_list<Part> parts) {
        for (const auto& p : parts)
            data += p.text;
    }
    operator std::string() const { return data; }
    std::string data;
};

inline std::string Hex(const std::string& s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
