#pragma once

#include "connection/Certificate.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

// The question about a server certificate the connection could not accept
// by itself: what is wrong in plain words, who the certificate names, its
// dates and fingerprint, and three answers. "Cancel" is the default, so
// Enter or Escape never connects. For a certificate other than the one the
// player trusts, "Always Trust" waits until a box is ticked.
class CCertificateDlg : public QDialog {
    Q_OBJECT
public:
    CCertificateDlg(QWidget* parent, const CertificateQuestion& question);

    CertificateChoice choice() const { return m_choice; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* onceButton() const { return m_once; }
    QPushButton* alwaysButton() const { return m_always; }
    // For a changed certificate: ticked before "Always Trust" can be chosen.
    QCheckBox* confirmBox() const { return m_confirm; }

private:
    CertificateChoice m_choice = CertificateChoice::Cancel;
    QPushButton* m_cancel;
    QPushButton* m_once;
    QPushButton* m_always;
    QCheckBox* m_confirm = nullptr;
};

// Runs the dialog modally and returns the answer.
CertificateChoice AskCertificateChoice(QWidget* parent, const CertificateQuestion& question);
