#pragma once

#include "model/TriggerExtras.h"

#include <QComboBox>

// A choice of colour for what a rule marks: none, one of the sixteen
// palette colours (shown as the user's display has them), or any colour
// picked in the colour dialog.
class RuleColourBox : public QComboBox {
    Q_OBJECT
public:
    explicit RuleColourBox(QWidget* parent);

    RuleColour Value() const;
    void SetValue(const RuleColour& colour);

private:
    void chosen(int index);
    // The entry that holds the last picked colour, before "Other colour...".
    int rgbIndex() const { return count() - 2; }

    RuleColour m_rgb{RuleColour::Kind::Rgb, 0};
    int m_last = 0;
};
