#include "shell/FontChoice.h"

#include <QFontDatabase>
#include <QFontDialog>

#include <climits>
#include <cstdlib>

namespace {

// Italic or oblique: the font database's own test answers only for italic.
bool Slanted(const QString& family, const QString& style) {
    return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
}

// The dialog finds a font's style by its style name, and a font made from a
// face and a weight has none; without it the family's first style is shown.
QFont WithStyleName(QFont font) {
    const QString style = NearestStyle(font.family(), font.weight(), font.italic());
    if (!style.isEmpty())
        font.setStyleName(style);
    return font;
}

} // namespace

QString NearestStyle(const QString& family, int weight, bool italic) {
    QString best;
    int bestScore = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        const int score = (Slanted(family, style) != italic ? 10000 : 0) +
                          std::abs(QFontDatabase::weight(family, style) - weight);
        if (score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

QFont ChooseDisplayFont(QWidget* parent, const QFont& initial, bool* ok) {
    QFontDialog dialog(parent);
    dialog.setOptions(QFontDialog::MonospacedFonts);
    dialog.setCurrentFont(WithStyleName(initial));

    // The slant and weight the user last chose within a family; a family
    // picked afterwards is brought to them.
    struct {
        QString family;
        int weight;
        bool italic;
    } wanted{dialog.currentFont().family(), dialog.currentFont().weight(),
             dialog.currentFont().italic()};
    QObject::connect(&dialog, &QFontDialog::currentFontChanged, &dialog,
                     [&dialog, &wanted](const QFont& font) {
                         const QString family = font.family();
                         if (family != wanted.family) {
                             wanted.family = family;
                             const QString style =
                                 NearestStyle(family, wanted.weight, wanted.italic);
                             if (!style.isEmpty() &&
                                 (Slanted(family, style) != font.italic() ||
                                  QFontDatabase::weight(family, style) != font.weight())) {
                                 QFont kept = font;
                                 kept.setStyleName(style);
                                 dialog.setCurrentFont(kept);
                                 return;
                             }
                         }
                         wanted.weight = font.weight();
                         wanted.italic = font.italic();
                     });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.selectedFont() : initial;
}
