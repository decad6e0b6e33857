/*
 * Two small settings dialogs and the commands that run them. Each run function copies the
 * document's flag and string into its dialog with setValues, runs the dialog modally, and copies
 * enabled() and the string back only after OK. Each dialog's accept reads the widgets into its own
 * members before closing. The speed walk dialog first asks SpeedWalkSettingsRefusal and stays open
 * when that returns a message.
 */
#include "editors/CommandSettingsDlgs.h"

#include "editors/EditorWidgets.h"
#include "editors/SpeedWalkListEditor.h"
#include "persistence/MudDoc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace editorwidgets;

CSpeedWalkSettingsDlg::CSpeedWalkSettingsDlg(QWidget* parent, UserInterface& ui)
    : QDialog(parent), m_ui(ui) {
    setWindowTitle(QStringLiteral("Speed Walk Settings"));
    auto* explain1 = new QLabel(
        QStringLiteral("Speed walk enables you to stack directional commands. It is activated by "
                       "the prefix string. For instance, if your prefix string was '#' and you "
                       "typed '#3nss2euw', the client would tell the mud North<cr> North<cr> "
                       "North<cr> South<cr> South<cr> etc..."),
        this);
    auto* explain2 = new QLabel(
        QStringLiteral("Speed walk can be used in macros, and aliases. You should be carefull that "
                       "you don't use a common character for a speedwalk prefix (e.g. A) because "
                       "every line you typed that began with an A would be misinterpreted as a "
                       "speed walk."),
        this);
    for (auto* l : {explain1, explain2}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }
    m_check = new QCheckBox(QStringLiteral("&Enable Speed Walk"), this);
    auto* prefixLabel = new QLabel(QStringLiteral("Speed Walk &Prefix"), this);
    m_prefixBox = new QLineEdit(this);
    // The buddy makes Alt+P move the focus into the prefix field.
    prefixLabel->setBuddy(m_prefixBox);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(prefixLabel);
    prefixRow->addWidget(m_prefixBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explain1);
    layout->addWidget(explain2);
    layout->addWidget(m_check);
    layout->addLayout(prefixRow);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// Sets the members as well as the widgets, so enabled() and prefix() give the document's values
// even before the user presses OK.
void CSpeedWalkSettingsDlg::setValues(bool enabled, const std::string& prefix) {
    m_enabled = enabled;
    m_prefix = prefix;
    m_check->setChecked(enabled);
    m_prefixBox->setText(fromLatin1(prefix));
}

void CSpeedWalkSettingsDlg::accept() {
    const bool enabled = m_check->isChecked();
    // The field's text is turned back into the byte string the document stores before it is
    // checked.
    const std::string prefix = toLatin1(m_prefixBox->text());
    const std::string refusal = SpeedWalkSettingsRefusal(enabled, prefix);
    // A non-empty refusal keeps the dialog open with the members unchanged, and puts the focus
    // back in the prefix field so the user can correct it and press OK again.
    if (!refusal.empty()) {
        m_ui.message(refusal);
        m_prefixBox->setFocus();
        return;
    }
    // The members change only once the values pass, so a refused try leaves the old values for the
    // caller.
    m_enabled = enabled;
    m_prefix = prefix;
    QDialog::accept();
}

CCmdStackDlg::CCmdStackDlg(QWidget* parent, UserInterface& ui) : QDialog(parent) {
    // Named after its menu item; a placeholder title tells the user nothing.
    setWindowTitle(QStringLiteral("Command Stacking"));
    m_check = new QCheckBox(QStringLiteral("&Enable Command Stacking"), this);
    m_charBox = new QLineEdit(this);
    // The field holds at most one character, so the stacking character can never be longer than
    // one.
    m_charBox->setMaxLength(1);
    auto* charLabel = new QLabel(QStringLiteral("Command Stacking Ch&aracter"), this);
    charLabel->setBuddy(m_charBox);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [&ui] { ui.showHelp(kHelpTopic); });

    auto* charRow = new QHBoxLayout;
    charRow->addWidget(m_charBox);
    charRow->addWidget(charLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_check);
    layout->addLayout(charRow);
    layout->addLayout(buttons);
}

void CCmdStackDlg::setValues(bool enabled, const std::string& character) {
    m_enabled = enabled;
    m_character = character;
    m_check->setChecked(enabled);
    m_charBox->setText(fromLatin1(character));
}

void CCmdStackDlg::accept() {
    // An empty character is accepted also with stacking on; the pipeline then
    // splits nothing.
    m_enabled = m_check->isChecked();
    m_character = toLatin1(m_charBox->text());
    QDialog::accept();
}

int runSpeedWalkSettings(QWidget* parent, CMudDoc& doc, UserInterface& ui) {
    CSpeedWalkSettingsDlg dlg(parent, ui);
    // The document keeps the flag as an int. Any non-zero value ticks the box, and after OK the
    // flag is written back as 1 or 0, so a stored 2 comes back as 1.
    dlg.setValues(doc.m_speedWalkEnabled != 0, doc.m_speedWalkPrefix);
    const int result = dlg.exec();
    // After Cancel, Escape or the close box, the document is left as it was.
    if (result == QDialog::Accepted) {
        doc.m_speedWalkEnabled = dlg.enabled() ? 1 : 0;
        doc.m_speedWalkPrefix = dlg.prefix();
    }
    return result;
}

int runCommandStacking(QWidget* parent, CMudDoc& doc, UserInterface& ui) {
    CCmdStackDlg dlg(parent, ui);
    // Same round trip as the speed walk command: the flag is normalised to 1 or 0, and the
    // character replaces the document's only after OK.
    dlg.setValues(doc.m_stackingEnabled != 0, doc.m_stackingChar);
    const int result = dlg.exec();
    if (result == QDialog::Accepted) {
        doc.m_stackingEnabled = dlg.enabled() ? 1 : 0;
        doc.m_stackingChar = dlg.character();
    }
    return result;
}
