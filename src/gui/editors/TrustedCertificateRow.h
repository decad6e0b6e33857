#pragma once

#include <QWidget>

class CMudDoc;
class CWorld;
class QLabel;
class QPushButton;

// The certificate a world's player chose to trust, under the world's
// address in the world list dialog, with "Forget" to take the trust back.
// Forgetting is written to the settings file at once.
class TrustedCertificateRow : public QWidget {
    Q_OBJECT
public:
    TrustedCertificateRow(CMudDoc& doc, QWidget* parent);

    // Shows the trust of this world (null: none selected).
    void showWorld(CWorld* world);

    QLabel* fingerprint() const { return m_fingerprint; }
    QPushButton* forgetButton() const { return m_forget; }

private:
    void forget();

    CMudDoc& m_doc;
    CWorld* m_world = nullptr;
    QLabel* m_fingerprint;
    QPushButton* m_forget;
};
