/*
 * Converts between the profile's font record and a QFont: one direction builds a fixed-pitch font
 * from the record, the other writes a chosen font back as a record.
 */
#include "display/DisplayFont.h"

#include "shell/QtUserInterface.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cstdlib>

QFont FontFromLogFont(const LogFont& record) {
    if (record.isSystemFont())
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font(fromLatin1(record.faceName));
    // A height of -12 or 12 both give 12 pixels; 0 gives 1.
    font.setPixelSize(std::max(1, std::abs(record.height)));
    // A weight of 0 or less keeps the font's default weight.
    if (record.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(record.weight, 1, 1000)));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

LogFont LogFontFromFont(const QFont& font) {
    LogFont record;
    const QFontInfo info(font);
    // A negative height asks for the character height, as the font dialog's
    // record did.
    record.height = -std::max(1, info.pixelSize());
    record.weight = font.weight();
    record.italic = font.italic() ? 1 : 0;
    record.underline = font.underline() ? 1 : 0;
    record.pitchAndFamily = 1; // fixed pitch
    // The face name is cut to at most MaxFaceNameLength characters.
    record.faceName = toLatin1(font.family()).substr(0, LogFont::MaxFaceNameLength);
    return record;
}
