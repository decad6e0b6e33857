/*
 * Shows the certificate fingerprint trusted for a world's host and port, with a Forget button that
 * is enabled only while a trust is stored. showWorld reads the trust from the world's settings and
 * refreshes the label text, its spoken name and the button. forget clears the trust, marks the
 * document modified, saves the settings at once, then calls showWorld on the same world to redraw.
 */
#include "editors/TrustedCertificateRow.h"

#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TrustedCertificateRow::TrustedCertificateRow(CMudDoc& doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
    auto* caption = new QLabel(QStringLiteral("Trusted certificate:"), this);
    m_fingerprint = new QLabel(this);
    m_fingerprint->setTextFormat(Qt::PlainText);
    // Compared pair by pair with what the game publishes: fixed-width, and
    // selectable for copying.
    m_fingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    m_fingerprint->setWordWrap(true);
    m_forget = new QPushButton(QStringLiteral("&Forget"), this);
    m_forget->setAutoDefault(false);
    m_forget->setAccessibleDescription(
        QStringLiteral("Stop trusting this certificate; the next connection asks again"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(m_fingerprint, 1);
    row->addWidget(m_forget);
    connect(m_forget, &QPushButton::clicked, this, [this] { forget(); });
    // Starts with no world, so the label reads "none" and Forget stays disabled until a world is
    // shown.
    showWorld(nullptr);
}

void TrustedCertificateRow::showWorld(CWorld* world) {
    m_world = world;
    const std::string trusted =
        world ? world->m_settings.TrustFor(world->m_host, world->m_port) : std::string();
    m_fingerprint->setText(trusted.empty() ? QStringLiteral("none")
                                           : QString::fromStdString(trusted));
    // The fingerprint, or "none", goes into the spoken name, so a screen reader hears it with its
    // caption.
    m_fingerprint->setAccessibleName(QStringLiteral("Trusted certificate ") +
                                     m_fingerprint->text());
    m_forget->setEnabled(!trusted.empty());
}

void TrustedCertificateRow::forget() {
    // Null after showWorld(nullptr): there is no world whose trust could be dropped.
    if (!m_world)
        return;
    m_world->m_settings.ForgetTrust();
    m_doc.SetModifiedFlag();
    // Taken back now, not at the end of the run: a crash must not bring the
    // trust back.
    m_doc.SaveSettingsNow();
    showWorld(m_world);
}
