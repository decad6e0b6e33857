/*
 * Converts the text to UTF-8 with ShownText, then walks it code point by code point with utf8proc.
 * Controls and line or paragraph separators become a space, format characters are dropped, and
 * every other code point is copied unchanged.
 */
#include "connection/UntrustedText.h"

#include "editors/FieldText.h"

#include <utf8proc.h>

std::string UntrustedText(std::string_view text) {
    const std::string utf8 = ShownText(text);
    std::string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    utf8proc_ssize_t at = 0;
    const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
    while (at < size) {
        utf8proc_int32_t code = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(bytes + at, size - at, &code);
        if (n <= 0) {
            // ShownText gives valid UTF-8; a byte that is not is dropped
            // rather than passed on.
            ++at;
            continue;
        }
        switch (utf8proc_category(code)) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            out += ' ';
            break;
        case UTF8PROC_CATEGORY_CF:
            break;
        default:
            // The code point's own bytes are copied, so nothing is re-encoded.
            out.append(utf8, static_cast<std::size_t>(at), static_cast<std::size_t>(n));
            break;
        }
        at += n;
    }
    return out;
}
