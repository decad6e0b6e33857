#pragma once

#include <string>
#include <string_view>

// How the editors show the 8-bit texts of the world list and what they store
// back. Older world lists hold Windows-1252 text, newer ones UTF-8; a field
// is shown as UTF-8 when all its bytes are valid UTF-8 and otherwise as
// Windows-1252 throughout. A field is one code page or the other, so a
// Windows-1252 field that happens to contain a pair such as "Ã©" is not half
// read as UTF-8.

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF, no cut sequence.
bool IsUtf8(std::string_view bytes);

// The text to show for stored bytes, as UTF-8.
std::string ShownText(std::string_view stored);

// What to store for a field that showed `stored` as `shownBefore` and now
// holds `shownNow` (UTF-8). An untouched field keeps its bytes exactly, so
// opening and closing an editor never re-encodes a Windows-1252 name; an
// edited field is stored as UTF-8.
std::string StoredText(std::string_view stored, std::string_view shownBefore,
                       std::string_view shownNow);
// The same, for a field that showed ShownText(stored).
std::string StoredText(std::string_view stored, std::string_view shownNow);

// Multi-line boxes: shown with line feeds (see ToEditLineBreaks); an edited
// box is stored with carriage return and line feed pairs, an untouched one
// keeps its bytes, bare line feeds included.
std::string ShownBoxText(std::string_view stored);
std::string StoredBoxText(std::string_view stored, std::string_view shownBefore,
                          std::string_view shownNow);
