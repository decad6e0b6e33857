#include "display/Escape.h"

#include "display/Hyperlink.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool OneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// ESC '[' followed by a parameter list: an optional leading ';', then numbers
// of one or two digits separated by single ';', then a listed final
// character. Returns the whole length, or 1 when the form does not hold.
std::size_t ParameterSequenceLength(std::string_view rest) {
    std::size_t i = 2;
    if (i < rest.size() && rest[i] == ';')
        ++i;
    for (;;) {
        std::size_t digits = 0;
        while (digits < 2 && i < rest.size() && IsDigit(rest[i])) {
            ++i;
            ++digits;
        }
        if (digits == 0 || i >= rest.size())
            return 1;
        if (rest[i] == ';') {
            ++i;
            continue;
        }
        // A third digit is not in the listed finals, so it fails here too.
        return OneOf(rest[i], "rmABCDRnHfsuJkKycqg") ? i + 1 : 1;
    }
}

bool IsParameterByte(unsigned char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediateByte(unsigned char c) {
    return c >= 0x20 && c <= 0x2F;
}
bool IsFinalByte(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}
// Text of an OSC string: anything but the C0 controls. A line end or other
// control inside means it was no OSC string, and the ESC stands as text.
bool IsStringByte(unsigned char c) {
    return c >= 0x20;
}

// Parameter bytes then intermediate bytes from `i`; returns where they end.
std::size_t SkipCsiBody(std::string_view rest, std::size_t i) {
    while (i < rest.size() && IsParameterByte(static_cast<unsigned char>(rest[i])))
        ++i;
    while (i < rest.size() && IsIntermediateByte(static_cast<unsigned char>(rest[i])))
        ++i;
    return i;
}

std::size_t FullSequenceLength(std::string_view rest) {
    if (rest[1] == '[') {
        const std::size_t i = SkipCsiBody(rest, 2);
        return i < rest.size() && IsFinalByte(static_cast<unsigned char>(rest[i])) ? i + 1 : 1;
    }
    // ESC ']'
    for (std::size_t i = 2; i < rest.size(); ++i) {
        const auto c = static_cast<unsigned char>(rest[i]);
        if (c == '\a')
            return i + 1;
        if (c == static_cast<unsigned char>(kEsc))
            return i + 1 < rest.size() && rest[i + 1] == '\\' ? i + 2 : 1;
        if (!IsStringByte(c))
            return 1;
    }
    return 1;
}

} // namespace

bool IsSequencePrefix(std::string_view rest) {
    if (rest.empty() || rest[0] != kEsc)
        return false;
    if (rest.size() == 1)
        return true;
    const char second = rest[1];
    if (second == '[')
        return SkipCsiBody(rest, 2) == rest.size();
    if (second == ']') {
        for (std::size_t i = 2; i < rest.size(); ++i) {
            const auto c = static_cast<unsigned char>(rest[i]);
            if (c == static_cast<unsigned char>(kEsc) && i + 1 == rest.size())
                return true;
            if (c == '\a' || !IsStringByte(c))
                return false;
        }
        return true;
    }
    return rest.size() == 2 && (second == '#' || second == '(' || second == ')');
}

bool IsColourSequence(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[0] != kEsc || sequence[1] != '[' || sequence.back() != 'm')
        return false;
    for (std::size_t i = 2; i + 1 < sequence.size(); ++i) {
        const char c = sequence[i];
        if (!IsDigit(c) && c != ';' && c != ':')
            return false;
    }
    return true;
}

std::size_t EscapeSequenceLength(std::string_view rest, EscapeGrammar grammar) {
    if (rest.empty())
        return 0;
    if (rest[0] != kEsc || rest.size() < 2)
        return 1;
    const char second = rest[1];
    if (OneOf(second, "c78ABCDFGHIJKMZ=>12<"))
        return 2;
    if (second == '#')
        return rest.size() >= 3 && rest[2] >= '3' && rest[2] <= '8' ? 3 : 1;
    if (second == '(' || second == ')')
        return rest.size() >= 3 && OneOf(rest[2], "AB012") ? 3 : 1;
    // Links are honoured in both grammars, so that a link never shows as
    // text; every other OSC string stays text in the original one.
    if (second == ']') {
        if (const std::size_t n = HyperlinkLength(rest); n != 0)
            return n;
    }
    if (grammar == EscapeGrammar::Full && (second == '[' || second == ']'))
        return FullSequenceLength(rest);
    if (second != '[')
        return 1;
    if (rest.size() >= 3 && OneOf(rest[2], "KJm"))
        return 3;
    return ParameterSequenceLength(rest);
}

std::size_t StripEscapes(char* dest, std::string_view src, std::size_t skip, std::size_t max,
                         EscapeGrammar grammar) {
    std::size_t pos = 0;
    if (skip != 0) {
        std::size_t skipped = 0;
        while (skipped < skip && pos < src.size() && src[pos] != '\n') {
            std::size_t n = EscapeLength(src.substr(pos), grammar);
            if (n == 1)
                ++skipped;
            pos += n;
        }
        if (pos < src.size() && src[pos] == ' ')
            ++pos;
    }
    // Received text is mostly long stretches between escapes: those are
    // copied whole, and only an ESC is read by the grammar.
    std::size_t copied = 0;
    while (copied < max && pos < src.size()) {
        const char* from = src.data() + pos;
        const std::size_t left = src.size() - pos;
        const void* esc = std::memchr(from, kEsc, left);
        const std::size_t run =
            esc ? static_cast<std::size_t>(static_cast<const char*>(esc) - from) : left;
        if (run > 0) {
            const std::size_t n = std::min(run, max - copied);
            std::memcpy(dest + copied, from, n);
            copied += n;
            pos += n;
            continue;
        }
        const std::size_t n = EscapeSequenceLength(src.substr(pos), grammar);
        if (n == 1)
            dest[copied++] = src[pos];
        pos += n;
    }
    dest[copied] = '\0';
    return copied;
}

std::string StripEscapes(std::string_view src, std::size_t skip, std::size_t max,
                         EscapeGrammar grammar) {
    std::string out(src.size() < max ? src.size() : max, '\0');
    out.resize(StripEscapes(out.data(), src, skip, out.size(), grammar));
    return out;
}
