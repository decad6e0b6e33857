/*
 * Builds the speech settings dialog with two spin boxes, for rate and volume, and two switches.
 * showEvent loads the members when the program shows the dialog, and accept writes them back only
 * when OK is taken, storing the switches as 1 or 0.
 */
#include "shell/SpeechSettingsDlg.h"

#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The speech server's scale: 0 is its usual rate, 100 its loudest volume.
QSpinBox* ScaleBox(QWidget* parent) {
    // Rate and volume share this range and the step of 10. A stored value outside the range is
    // clamped when loaded, so 150 comes back as 100 after OK.
    auto* box = new QSpinBox(parent);
    box->setRange(-100, 100);
    box->setSingleStep(10);
    return box;
}

} // namespace

CSpeechSettingsDlg::CSpeechSettingsDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::Speech);
    setWindowTitle(QStringLiteral("Speech Settings"));
    m_rateBox = ScaleBox(this);
    m_volumeBox = ScaleBox(this);
    // The two switches are stored separately from rate and volume and are written back as 1 or 0
    // on OK.
    m_inactiveBox =
        new QCheckBox(QStringLiteral("Speak while Tarn32 is &not the active window"), this);
    m_backgroundBox = new QCheckBox(
        QStringLiteral("Speak the worlds in the &background, with their names"), this);

    auto* note = new QLabel(
        QStringLiteral("The game is spoken while Options > Screen Reader is on. "
                       "Rate and volume go from -100 to 100."),
        this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Speech &rate:"), m_rateBox);
    form->addRow(QStringLiteral("&Volume:"), m_volumeBox);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(m_inactiveBox);
    layout->addWidget(m_backgroundBox);
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

void CSpeechSettingsDlg::showEvent(QShowEvent* event) {
    // A show caused by the window system, such as restoring a minimised window, keeps the user's
    // edits. Only a show the program asks for reloads the members.
    if (!event->spontaneous()) {
        m_rateBox->setValue(m_rate);
        m_volumeBox->setValue(m_volume);
        m_inactiveBox->setChecked(m_speakInactive != 0);
        m_backgroundBox->setChecked(m_speakBackground != 0);
    }
    QDialog::showEvent(event);
}

void CSpeechSettingsDlg::accept() {
    // The values are read from the boxes only here, so Cancel leaves all four members untouched.
    m_rate = m_rateBox->value();
    m_volume = m_volumeBox->value();
    m_speakInactive = m_inactiveBox->isChecked() ? 1 : 0;
    m_speakBackground = m_backgroundBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
