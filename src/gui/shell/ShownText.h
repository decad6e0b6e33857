#pragma once

#include "editors/FieldText.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

// Names, patterns and texts of the world list are bytes: UTF-8, or
// Windows-1252 in lists an older client wrote. These show them as the
// characters they stand for.
inline QString shownText(std::string_view stored) {
    const std::string utf8 = ShownText(stored);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// What the user typed, as the UTF-8 bytes an edited field is stored as.
inline std::string utf8Text(const QString& text) {
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
