/*
 * A combo box that picks a rule's highlight colour. Its entries are fixed at construction: None at
 * 0, the sixteen palette names at 1 to 16, the last picked RGB colour at 17 and "Other colour..."
 * at 18. Value and SetValue translate between those positions and RuleColour. chosen opens the
 * colour dialog for the last entry and falls back to m_last when the dialog is cancelled.
 */
#include "editors/RuleColourBox.h"

#include <QColorDialog>
#include <QPixmap>

namespace {

const char* const kPaletteNames[16] = {
    "Black",       "Red",          "Green",        "Yellow",
    "Blue",        "Magenta",      "Cyan",         "White",
    "Grey",        "Bright red",   "Bright green", "Bright yellow",
    "Bright blue", "Bright magenta", "Bright cyan", "Bright white"};

// The usual terminal colours, for the swatches only: what is shown in the
// output comes from the user's own colour settings.
const QRgb kSwatches[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                            0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                            0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

QIcon swatch(QRgb rgb) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(rgb));
    return QIcon(pixmap);
}

QString rgbText(std::uint32_t rgb) {
    // Only the low 24 bits are printed, padded to six upper-case hex digits, so 0xFF00 becomes
    // #00FF00.
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

RuleColourBox::RuleColourBox(QWidget* parent) : QComboBox(parent) {
    addItem(QStringLiteral("None"));
    for (int i = 0; i < 16; ++i)
        addItem(swatch(kSwatches[i]), QString::fromLatin1(kPaletteNames[i]));
    // This entry shows black until SetValue or the colour dialog replaces it.
    addItem(swatch(0), rgbText(0));
    addItem(QStringLiteral("Other colour..."));
    connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
}

void RuleColourBox::chosen(int index) {
    // Any entry but the last is a final choice and becomes the one to return to.
    if (index != count() - 1) {
        m_last = index;
        return;
    }
    // The dialog opens on the last RGB colour, not on a palette entry that may be selected.
    const QColor picked = QColorDialog::getColor(QColor(static_cast<QRgb>(m_rgb.value)), this,
                                                 QStringLiteral("Highlight colour"));
    if (!picked.isValid()) {
        setCurrentIndex(m_last);
        return;
    }
    // QColor::rgb puts an alpha byte at the top, which is masked off here. SetValue then updates
    // the RGB entry's text and swatch and selects that entry.
    SetValue({RuleColour::Kind::Rgb, static_cast<std::uint32_t>(picked.rgb()) & 0xFFFFFFu});
}

RuleColour RuleColourBox::Value() const {
    const int index = currentIndex();
    // Entry 4, for example, gives palette index 3, which is Yellow.
    if (index >= 1 && index <= 16)
        return {RuleColour::Kind::Palette, static_cast<std::uint32_t>(index - 1)};
    if (index == rgbIndex())
        return m_rgb;
    // None, and the "Other colour..." entry, which chosen never leaves selected, give a default
    // RuleColour.
    return {};
}

void RuleColourBox::SetValue(const RuleColour& colour) {
    int index = 0;
    // A palette value of 16 or more, or any other kind, falls through to None at index 0.
    if (colour.kind == RuleColour::Kind::Palette && colour.value < 16) {
        index = static_cast<int>(colour.value) + 1;
    } else if (colour.kind == RuleColour::Kind::Rgb) {
        m_rgb = colour;
        setItemText(rgbIndex(), rgbText(colour.value));
        setItemIcon(rgbIndex(), swatch(static_cast<QRgb>(colour.value)));
        index = rgbIndex();
    }
    setCurrentIndex(index);
    m_last = index;
}
