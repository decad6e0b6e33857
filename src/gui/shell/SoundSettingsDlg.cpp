/*
 * Builds the sound settings dialog. showEvent copies the three members into their check boxes when
 * the program shows the dialog, and accept writes the boxes back as 1 or 0 only when OK is taken.
 */
#include "shell/SoundSettingsDlg.h"

#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QCheckBox>
#include <QShowEvent>
#include <QVBoxLayout>

CSoundSettingsDlg::CSoundSettingsDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::SoundSettings);
    setWindowTitle(QStringLiteral("TARN Sound Settings"));
    // The boxes are created in the order they are laid out, trigger, then bell, then connect,
    // which differs from the order of the members.
    m_triggerBox = new QCheckBox(QStringLiteral("Enable &Trigger sounds"), this);
    m_bellBox = new QCheckBox(QStringLiteral("Enable &Bell sound from MUD"), this);
    m_connectBox = new QCheckBox(QStringLiteral("Enable &Connect sound"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_triggerBox);
    layout->addWidget(m_bellBox);
    layout->addWidget(m_connectBox);
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("C&ancel")));
}

void CSoundSettingsDlg::showEvent(QShowEvent* event) {
    // A show caused by the window system leaves what the user has changed in place.
    if (!event->spontaneous()) {
        // Any non-zero member counts as on, and accept stores it back as exactly 1.
        m_bellBox->setChecked(m_bellSound != 0);
        m_triggerBox->setChecked(m_triggerSounds != 0);
        m_connectBox->setChecked(m_connectSound != 0);
    }
    QDialog::showEvent(event);
}

void CSoundSettingsDlg::accept() {
    m_bellSound = m_bellBox->isChecked() ? 1 : 0;
    m_triggerSounds = m_triggerBox->isChecked() ? 1 : 0;
    m_connectSound = m_connectBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
