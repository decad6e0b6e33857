/*
 * Builds the wrapping dialog from two two-button radio groups and a checkbox, exchanging its
 * settings through public int fields. Buttons get ids 0 and 1 in the order given, so a field's
 * value is the id of the button to check. showEvent copies the fields into the controls on a show
 * sent by the program, and accept copies the controls back, where checkedId gives -1 for a group
 * with neither button checked.
 */
#include "shell/WrapDlg.h"

#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The group is parented to the box and dies with it; the box gets its layout here, so it must not
// already have one.
QButtonGroup* radioGroup(QGroupBox* box, const QString& first, const QString& second) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const QString& text : {first, second}) {
        auto* button = new QRadioButton(text, box);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    return group;
}

// Checks the button at a position, or none when the position is outside the
// group; an exclusive group would refuse to clear its last checked button.
void checkPosition(QButtonGroup* group, int position) {
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == position);
    // Exclusivity comes back on so that the user can still check only one button of the group.
    group->setExclusive(true);
}

} // namespace

CWrapDlg::CWrapDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::ScreenWrap);
    setWindowTitle(QStringLiteral("Output window wrapping"));
    auto* screenBox = new QGroupBox(QStringLiteral("Virtual Screen Width"), this);
    m_screenGroup =
        radioGroup(screenBox, QStringLiteral("&80 columns"), QStringLiteral("Wrap to &screen"));
    auto* wordBox = new QGroupBox(QStringLiteral("Wrap to nearest"), this);
    m_wordGroup = radioGroup(wordBox, QStringLiteral("&Character"), QStringLiteral("&Word"));
    m_indentBox = new QCheckBox(QStringLiteral("&Indent wrapped lines by 2 spaces"), this);

    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(screenBox);
    groups->addWidget(wordBox);
    layout->addLayout(groups);
    layout->addWidget(m_indentBox);
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("C&ancel")));
}

void CWrapDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        checkPosition(m_screenGroup, m_wrapToScreen);
        checkPosition(m_wordGroup, m_wordWrap);
        // Any nonzero value checks the box, while accept writes back only 0 or 1.
        m_indentBox->setChecked(m_indentWrapped != 0);
    }
    QDialog::showEvent(event);
}

void CWrapDlg::accept() {
    m_wrapToScreen = m_screenGroup->checkedId();
    m_wordWrap = m_wordGroup->checkedId();
    m_indentWrapped = m_indentBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
