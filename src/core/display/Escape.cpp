#include "display/Escape.h"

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

} // namespace

std::size_t EscapeSequenceLength(std::string_view rest) {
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
    if (second != '[')
        return 1;
    if (rest.size() >= 3 && OneOf(rest[2], "KJm"))
        return 3;
    return ParameterSequenceLength(rest);
}

std::size_t StripEscapes(char* dest, std::string_view src, std::size_t skip, std::size_t max) {
    std::size_t pos = 0;
    if (skip != 0) {
        std::size_t skipped = 0;
        while (skipped < skip && pos < src.size() && src[pos] != '\n') {
            std::size_t n = EscapeLength(src.substr(pos));
            if (n == 1)
                ++skipped;
            pos += n;
        }
        if (pos < src.size() && src[pos] == ' ')
            ++pos;
    }
    std::size_t copied = 0;
    while (copied < max && pos < src.size()) {
        std::size_t n = EscapeLength(src.substr(pos));
        if (n == 1)
            dest[copied++] = src[pos];
        pos += n;
    }
    dest[copied] = '\0';
    return copied;
}

std::string StripEscapes(std::string_view src, std::size_t skip, std::size_t max) {
    std::string out(src.size() < max ? src.size() : max, '\0');
    out.resize(StripEscapes(out.data(), src, skip, out.size()));
    return out;
}
