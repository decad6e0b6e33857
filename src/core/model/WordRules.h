#pragma once

#include "base/AppSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// How triggers and aliases split text into words, and when two words are the
// same, in each character set.
//
// The 7-bit set keeps the original rules byte for byte: thirteen ASCII
// delimiters, every other byte part of a word, only a-z folded to A-Z.
//
// The other sets read characters: a UTF-8 sequence, or a byte read as
// Windows-1252 (Automatic falls back to that byte by byte, Windows-1252 reads
// every byte so, UTF-8 reads a stray byte as U+FFFD). Besides the thirteen,
// every non-ASCII space separator and every punctuation mark that opens,
// closes, quotes, dashes or stands alone (Unicode Zs, Ps, Pe, Pi, Pf, Pd, Po)
// separates words, so that curly quotes, « », a no-break space or 「」、。 no
// longer glue a word to its neighbours; and letters compare by Unicode simple
// case folding. ASCII keeps its thirteen in every set: '*' must still start a
// wildcard and '-' still joins "tt-ping", though Unicode calls both
// punctuation.

// One character as the word rules read it.
struct WordChar {
    std::uint32_t length = 1; // bytes, at least 1
    bool delimiter = false;
    // What words compare by: the case-folded character, with the ASCII
    // letters in upper case (so a 7-bit word and a folded one agree).
    char32_t key = 0;
};

namespace word_rules_detail {
constexpr std::array<bool, 256> MakeDelimiters() {
    std::array<bool, 256> d{};
    for (unsigned char c : {'?', '!', '`', '\r', '\n', ' ', '\t', '.', ',', ';', ':', '\'', '"'})
        d[c] = true;
    return d;
}
inline constexpr std::array<bool, 256> kDelimiters = MakeDelimiters();
} // namespace word_rules_detail

// The thirteen delimiters of every character set.
inline bool IsAsciiDelimiter(unsigned char c) { return word_rules_detail::kDelimiters[c]; }

// A byte of 0x80 or above outside the 7-bit set.
WordChar ReadWideWordChar(const char* p, CharacterSet set);

// The character at p, which is not the terminating zero.
inline WordChar ReadWordChar(const char* p, CharacterSet set) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80 || set == CharacterSet::SevenBit)
        return {1, IsAsciiDelimiter(b), b >= 'a' && b <= 'z' ? char32_t(b - 32) : char32_t(b)};
    return ReadWideWordChar(p, set);
}

// Whether a character outside ASCII separates words (the Unicode categories
// above); ASCII characters answer by the thirteen.
bool IsWordSeparator(char32_t c);

// Whether a character is a space (Unicode Zs), the no-break space included.
bool IsSpaceSeparator(char32_t c);

// The key of a character: Unicode simple case folding, ASCII letters then
// upper-cased.
char32_t WordKey(char32_t c);

// Patterns and alias names are kept as the user's file holds them: UTF-8, or
// Windows-1252 in older files. Outside the 7-bit set they are read as the
// editors show them (UTF-8 when every byte is valid UTF-8, otherwise every
// byte as Windows-1252); this gives that reading as UTF-8, to be read with
// PatternSet. In the 7-bit set the bytes stay as they are.
std::string WordPattern(std::string_view pattern, CharacterSet set);
constexpr CharacterSet PatternSet(CharacterSet set) {
    return set == CharacterSet::SevenBit ? CharacterSet::SevenBit : CharacterSet::Utf8;
}

// Whether the byte at p is a character of its own that the ASCII table
// answers for: any byte in the 7-bit set, a byte below 0x80 in the others.
inline bool IsNarrowByte(unsigned char b, CharacterSet set) {
    return b < 0x80 || set == CharacterSet::SevenBit;
}

// The key of a byte that IsNarrowByte: ASCII letters upper case, every other
// byte itself.
inline char32_t NarrowKey(unsigned char b) {
    return b >= 'a' && b <= 'z' ? char32_t(b - 32) : char32_t(b);
}

// The word steps over a zero-terminated text. They run often enough over
// plain ASCII that such bytes take a path of their own.
inline const char* SkipDelimiters(const char* p, CharacterSet set) {
    for (;;) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == 0)
            return p;
        if (IsNarrowByte(b, set)) {
            if (!IsAsciiDelimiter(b))
                return p;
            ++p;
            continue;
        }
        const WordChar c = ReadWideWordChar(p, set);
        if (!c.delimiter)
            return p;
        p += c.length;
    }
}

inline const char* SkipWord(const char* p, CharacterSet set) {
    for (;;) {
        const auto b = static_cast<unsigned char>(*p);
        if (b == 0)
            return p;
        if (IsNarrowByte(b, set)) {
            if (IsAsciiDelimiter(b))
                return p;
            ++p;
            continue;
        }
        const WordChar c = ReadWideWordChar(p, set);
        if (c.delimiter)
            return p;
        p += c.length;
    }
}
