// The world window's side of secure links and of what a server says about
// itself: which attempts use TLS, the player's answer about a certificate,
// the lock in the status line, and the hint toward a server's TLS port.
#include "display/CMudView.h"

#include "connection/CMudSocket.h"
#include "connection/ConnectionText.h"
#include "connection/Mssp.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"
#include "connection/SecureText.h"
#include "connection/ServerInfo.h"
#include "display/CStatusLineWnd.h"
#include "display/WorldHost.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QPointer>

bool CMudView::IsSecure() const {
    return m_socket->IsSecure();
}

std::vector<std::string> CMudView::ServerInfoLines() const {
    LinkSummary link;
    link.connected = m_socket->IsConnected();
    if (const auto& session = m_socket->Session(); session && link.connected) {
        link.secure = true;
        link.protocol = session->protocol;
        link.cipher = session->cipher;
        link.trustedByPlayer = session->trustedByPlayer;
        link.subject = session->certificate.subject;
        link.issuer = session->certificate.issuer;
        link.validUntil = session->certificate.validUntil;
        link.fingerprint = session->certificate.sha256;
    }
    return ::ServerInfoLines(link, m_socket->ServerInfo());
}

void CMudView::applySecurity() {
    TlsTarget target;
    if (m_world) {
        target.secure = m_world->m_settings.tls || m_secureRequested;
        target.peerName = m_world->m_host;
        target.trusted = m_world->m_settings.trustedCertificate;
        target.approvedOnce = m_approvedOnce;
    }
    m_socket->SetSecurity(std::move(target));
    m_socket->SetHandshakeTimeout(m_host.tlsHandshakeTimeoutMs());
}

void CMudView::showSecureState() {
    const auto& session = m_socket->Session();
    const bool secure = m_socket->IsSecure() && session;
    if (secure)
        ShowStatus(
            SecureLine::Established(session->protocol, session->cipher, session->trustedByPlayer));
    const QString protocol = secure ? QString::fromStdString(session->protocol) : QString();
    if (protocol == m_status->SecureProtocol())
        return;
    m_status->SetSecure(protocol);
    layOut();
    tellWindowSize();
}

void CMudView::onCertificateRejected(const CertificateFacts& facts, CertificateVerdict verdict) {
    if (!m_world)
        return;
    const unsigned series = m_series;
    const CertificateQuestion question =
        AskAboutCertificate(facts, verdict, m_world->m_name, m_world->m_host, m_port,
                            m_world->m_settings.trustedCertificate);
    QPointer<CMudView> self(this);
    const CertificateChoice choice = m_host.judgeCertificate(this, question);
    // The window may have closed, or the player started over or
    // disconnected, while the question was up.
    if (!self || series != m_series || !m_world)
        return;
    if (choice == CertificateChoice::Cancel) {
        ShowStatus(SecureLine::CertificateRefused());
        m_world.reset();
        titleChanged();
        markActivity();
        m_host.RefreshWorldBar();
        return;
    }
    if (choice == CertificateChoice::AlwaysTrust) {
        m_world->m_settings.trustedCertificate = facts.sha256;
        if (CMudDoc* doc = m_host.document())
            doc->SetModifiedFlag();
    }
    m_approvedOnce = facts.sha256;
    applySecurity();
    m_socket->Create();
    ShowStatus(StatusLine::ConnectingNumeric(m_hostText, m_port));
    m_socket->Connect(m_hostText, m_port);
}

void CMudView::onOptionData(unsigned char option) {
    if (option == Gmcp::Option || option == Msdp::Option) {
        onGameData();
        return;
    }
    if (option != Mssp::Option || !m_world || m_socket->IsSecure() || m_world->m_settings.tls)
        return;
    // Said once per world and run, and never acted on: the player decides.
    if (const auto port = m_socket->ServerInfo().TlsPort(m_port)) {
        if (m_host.firstTime("offers-tls:" + m_world->m_name))
            ShowStatus(SecureLine::OffersTls(*port));
    }
}
