/*
 * Formats printf-style text into one buffer and trims command text to whole lines that fit it.
 */
#include "connection/TextBuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string FormatTextV(const char* format, std::va_list args) {
    std::string text(kTextBufferSize, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    // strlen cuts at the first zero byte, whether from vsnprintf's truncation or a '%c' given
    // zero.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FitCommandLines(std::string text) {
    if (text.size() <= kMaxTextLength)
        return text;
    // Searching back from index kMaxTextLength - 1 keeps at most kMaxTextLength bytes, the line
    // feed included.
    const std::size_t lastEnd = text.rfind('\n', kMaxTextLength - 1);
    if (lastEnd != std::string::npos) {
        text.resize(lastEnd + 1);
    } else {
        text.resize(kMaxTextLength - 1);
        text += '\n';
    }
    return text;
}
