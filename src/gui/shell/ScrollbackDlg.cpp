/*
 * Builds the Scroll-back dialog and moves its three settings between the public members and the
 * widgets. showEvent copies the members into the spin box and check boxes, and accept copies the
 * widgets back only when OK is taken, so Cancel leaves the members as they were.
 */
#include "shell/ScrollbackDlg.h"

#include "shell/DialogButtons.h"
#include "shell/DialogHelpKey.h"
#include "shell/HelpViewer.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

ScrollbackDlg::ScrollbackDlg(QWidget* parent) : QDialog(parent) {
    DialogHelpKey::SetDialogHelp(this, HelpViewer::Scrollback);
    setWindowTitle(QStringLiteral("Scroll-back"));
    m_linesBox = new QSpinBox(this);
    // The spin box clamps whatever it is given to this range, so a stored length of 50 shows as
    // 100 and comes back as 100 after OK.
    m_linesBox->setRange(kFewestLines, kMostLines);
    m_linesBox->setSingleStep(500);
    m_linesBox->setGroupSeparatorShown(true);
    m_linesBox->setAccessibleName(QStringLiteral("Lines kept per window"));
    m_splitBox = new QCheckBox(QStringLiteral("&Split the window while scrolled back, newest lines "
                                              "below"),
                               this);
    m_logGaggedBox =
        new QCheckBox(QStringLiteral("&Gagged lines still go into the log"), this);
    auto* note = new QLabel(QStringLiteral("A shorter length drops the oldest lines at once."), this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Lines kept per window:"), m_linesBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(m_splitBox);
    layout->addWidget(m_logGaggedBox);
    layout->addLayout(okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

void ScrollbackDlg::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window, and must not overwrite what the user has typed. Only a show the program asks for
    // reloads the members.
    if (!event->spontaneous()) {
        m_linesBox->setValue(m_lines);
        m_splitBox->setChecked(m_split != 0);
        m_logGaggedBox->setChecked(m_logGagged != 0);
    }
    QDialog::showEvent(event);
}

void ScrollbackDlg::accept() {
    m_lines = m_linesBox->value();
    // The switches are kept as 1 or 0. Any non-zero member shows as checked.
    m_split = m_splitBox->isChecked() ? 1 : 0;
    m_logGagged = m_logGaggedBox->isChecked() ? 1 : 0;
    QDialog::accept();
}
