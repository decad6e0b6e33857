/*
 * Lets the player pick one of four character sets with radio buttons whose button-group ids are
 * the CharacterSet values themselves. The caller sets m_characterSet before exec(). showEvent
 * checks the matching button, and accept copies the checked id back, so m_characterSet holds the
 * player's choice only after the dialog is accepted.
 */
#include "shell/CharacterSetDlg.h"

#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

CCharacterSetDlg::CCharacterSetDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::CharacterSet);
    setWindowTitle(QStringLiteral("Character Set"));
    auto* box = new QGroupBox(QStringLiteral("Server text and typed text"), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_group = new QButtonGroup(box);
    const struct {
        CharacterSet value;
        const char* text;
    } choices[] = {
        {CharacterSet::Automatic, "&Automatic (UTF-8, or Windows-1252 where the server uses it)"},
        {CharacterSet::Utf8, "&UTF-8"},
        {CharacterSet::Windows1252, "&Windows-1252"},
        {CharacterSet::SevenBit, "&7-bit (8-bit characters are not shown)"},
    };
    for (const auto& c : choices) {
        auto* button = new QRadioButton(QString::fromUtf8(c.text), box);
        // The enum value doubles as the button id, so showEvent and accept convert between button
        // and value with a plain cast.
        m_group->addButton(button, static_cast<int>(c.value));
        boxLayout->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

void CCharacterSetDlg::showEvent(QShowEvent* event) {
    // Only a show the program asks for resets the check, not one from the window system such as
    // restoring the window, so a choice already made is not undone.
    if (!event->spontaneous()) {
        if (QAbstractButton* button = m_group->button(static_cast<int>(m_characterSet)))
            button->setChecked(true);
    }
    QDialog::showEvent(event);
}

void CCharacterSetDlg::accept() {
    const int id = m_group->checkedId();
    if (id >= 0)
        m_characterSet = static_cast<CharacterSet>(id);
    QDialog::accept();
}
