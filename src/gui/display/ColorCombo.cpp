/*
 * A drop-down list whose items are plain colour bars with no text, the colour held as each item's
 * data. An anonymous delegate paints every row of the open list as a bar, and paintEvent paints
 * the closed field the same way; both go through paintBar, so a bar looks alike in both places.
 * addColour and colourAt write and read the same role, and the delegate reads it too.
 */
#include "display/ColorCombo.h"

#include "shell/ColorChoice.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// addItem stores its data under Qt::UserRole, so this role is what colourAt and the delegate must
// read.
constexpr int ColourRole = Qt::UserRole;

void paintBar(QPainter* painter, const QRect& rect, std::uint32_t colour, bool selected) {
    painter->fillRect(rect, toQColor(colour));
    if (selected) {
        painter->setPen(toQColor(InverseColour(colour)));
        painter->setBrush(Qt::NoBrush);
        // Shrunk by one pixel on the right and bottom so that the outline of a one-pixel pen stays
        // inside the bar rather than spilling onto the next row.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

class ColourBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A hovered row is framed like the selected one.
        bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        paintBar(painter, option.rect, index.data(ColourRole).toUInt(), selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), CColorCombo::ItemHeight);
    }
};

} // namespace

CColorCombo::CColorCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new ColourBarDelegate(this));
    setMinimumHeight(ItemHeight + 6);
}

void CColorCombo::addColour(std::uint32_t colour) {
    addItem(QString(), QVariant::fromValue(colour));
}

std::uint32_t CColorCombo::colourAt(int position) const {
    return itemData(position, ColourRole).toUInt();
}

void CColorCombo::paintEvent(QPaintEvent*) {
    // The closed list shows the selected colour's bar in the field where a
    // text would stand; with no selection the field stays empty.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Cleared so the style draws only the box and its arrow, leaving the field free for the bar.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The closed field frames its bar only while the box has the keyboard focus.
    paintBar(&painter, field, colourAt(currentIndex()), hasFocus());
}
