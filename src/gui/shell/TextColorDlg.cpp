/*
 * Builds the text-colour dialog from two colour lists in group boxes and exchanges its choices
 * through public fields. The caller sets m_foreground and m_background before showing it.
 * showEvent refills both lists from the colour table and selects the entries matching those
 * colours. accept reads the two positions and turns them back into colours, handing ChosenColour
 * each old colour as its third argument.
 */
#include "shell/TextColorDlg.h"

#include "display/Colours.h"

#include "display/ColorCombo.h"
#include "shell/ColorChoice.h"
#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QGroupBox>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Returns the combo, not its box; the constructor reaches the box again through parentWidget() to
// lay it out.
CColorCombo* comboInGroup(QWidget* parent, const QString& title) {
    auto* box = new QGroupBox(title, parent);
    auto* combo = new CColorCombo(box);
    (new QVBoxLayout(box))->addWidget(combo);
    return combo;
}

} // namespace

const std::array<std::uint32_t, 16>& CTextColorDlg::colours() { return kColourTable; }

CTextColorDlg::CTextColorDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::Colors);
    setWindowTitle(QStringLiteral("Change Text Color"));
    m_textCombo = comboInGroup(this, QStringLiteral("&Text Color"));
    m_backgroundCombo = comboInGroup(this, QStringLiteral("&Background Color"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_textCombo->parentWidget());
    layout->addWidget(m_backgroundCombo->parentWidget());
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel")));
    setMinimumWidth(260);
}

void CTextColorDlg::showEvent(QShowEvent* event) {
    // Only a show sent by the program rebuilds the lists; a spontaneous one from the window system
    // keeps whatever the user has picked.
    if (!event->spontaneous()) {
        m_textCombo->clear();
        m_backgroundCombo->clear();
        for (std::uint32_t colour : colours()) {
            m_textCombo->addColour(colour);
            m_backgroundCombo->addColour(colour);
        }
        m_textCombo->setCurrentIndex(ColourPosition(colours(), m_foreground));
        m_backgroundCombo->setCurrentIndex(ColourPosition(colours(), m_background));
    }
    QDialog::showEvent(event);
}

void CTextColorDlg::accept() {
    // The positions are stored before the colours so that both are read from the same selections.
    m_textPosition = m_textCombo->currentIndex();
    m_backgroundPosition = m_backgroundCombo->currentIndex();
    m_background = ChosenColour(colours(), m_backgroundPosition, m_background);
    m_foreground = ChosenColour(colours(), m_textPosition, m_foreground);
    QDialog::accept();
}
