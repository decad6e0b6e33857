#pragma once

#include "base/AppSettings.h"

#include <QColor>
#include <QFont>

// The profile's font record as a real font: face, pixel height from the
// record's height (its sign only says cell or character height), weight,
// italic, underline. The system font record stands for the desktop's
// fixed-pitch font.
QFont FontFromLogFont(const LogFont& record);
// The record a font chosen in the font dialog is stored as.
LogFont LogFontFromFont(const QFont& font);

// Profile colours are 0x00BBGGRR.
inline QColor ColourFromProfile(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
inline std::uint32_t ProfileFromColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}
