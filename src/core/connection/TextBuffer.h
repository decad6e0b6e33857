#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// Texts that cross the world window's parts (received blocks, the trigger
// text, formatted output and commands) travel in buffers of this size,
// terminator included, so a text holds at most kTextBufferSize - 1 bytes.
constexpr std::size_t kTextBufferSize = 32767;
constexpr std::size_t kMaxTextLength = kTextBufferSize - 1;

// printf-style formatting into one text buffer: the result is cut at
// kMaxTextLength and, as a zero-terminated buffer would be, at the first zero
// byte (a '%c' given a zero ends the text there). Only for fixed formats
// written in the program: a text that came from the user or the server is
// passed as an argument ("%s"), never as the format.
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatTextV(const char* format, std::va_list args);

// A text as far as it fits one buffer.
inline std::string_view CutToBuffer(std::string_view text) {
    return text.substr(0, kMaxTextLength);
}

// Lines of commands (each ending with a line feed) as far as they fit one
// buffer. A longer text keeps its whole lines up to the limit: cutting inside
// a line would hand the server the front half of a command as if it were the
// whole. A single line longer than the buffer is cut and still ends with its
// line feed, so it never runs into the next command.
std::string FitCommandLines(std::string text);
