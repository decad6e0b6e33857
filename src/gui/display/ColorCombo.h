#pragma once

#include <QColor>
#include <QComboBox>

#include <cstdint>

// Colour values are 0x00BBGGRR.
inline QColor toQColor(std::uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// A drop-down list of colour bars, 20 pixels high each, with no texts: each
// item's data is its colour value. The selected bar carries a one-pixel
// frame in the inverse colour. The list keeps the order in which colours
// were added.
class CColorCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 20;

    explicit CColorCombo(QWidget* parent = nullptr);

    void addColour(std::uint32_t colour);
    std::uint32_t colourAt(int position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
