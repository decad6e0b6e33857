// The world window's side of secure links and of what a server says about
// itself: which attempts use TLS, the player's answer about a certificate,
// the lock in the status line, and the hint toward a server's TLS port.
#include "display/CMudView.h"

#include "base/UserInterface.h"
#include "connection/CMudSocket.h"
#include "connection/ConnectionText.h"
#include "connection/Mssp.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"
#include "connection/SecureText.h"
#include "connection/ServerInfo.h"
#include "display/CStatusLineWnd.h"
#include "editors/FieldText.h"
#include "display/WorldHost.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QPointer>

#include <algorithm>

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
        target.secure = m_seriesSecure || m_world->m_settings.tls || m_secureRequested;
        target.peerName = m_world->m_host;
        target.trusted = m_world->m_settings.TrustFor(m_world->m_host, m_world->m_port);
        target.approvedOnce = m_approvedOnce;
    }
    m_socket->SetSecurity(std::move(target));
    m_socket->SetHandshakeTimeout(m_host.tlsHandshakeTimeoutMs());
}

void CMudView::showSecureState() {
    const auto& session = m_socket->Session();
    const bool secure = m_socket->IsSecure() && session;
    if (secure) {
        const CertificateFacts& c = session->certificate;
        const bool expired = std::find(c.problems.begin(), c.problems.end(),
                                       CertificateProblem::Expired) != c.problems.end();
        ShowStatus(SecureLine::Established(session->protocol, session->cipher,
                                         session->trustedByPlayer,
                                         expired && session->trustedByPlayer ? c.validUntil
                                                                             : std::string()));
    }
    const QString protocol = secure ? QString::fromStdString(session->protocol) : QString();
    if (protocol == m_status->SecureProtocol())
        return;
    m_status->SetSecure(protocol);
    layOut();
    tellWindowSize();
}

bool CMudView::askToConnectInClear() {
    const std::string question =
        "The settings of " + ShownText(m_world->m_name) +
        " could not be read, so it is not known whether it is to use a secure connection "
        "(TLS).\n\nConnect without encryption? What you send, your password too, can then be "
        "read on its way to the game.";
    if (!m_host.ui().askOkCancel(question))
        return false;
    // The player has decided; the next connection does not ask again.
    m_world->m_settings.DecideTls(false);
    saveWorldSettingsNow();
    return true;
}

void CMudView::saveWorldSettingsNow() {
    if (CMudDoc* doc = m_host.document()) {
        doc->SetModifiedFlag();
        doc->SaveSettingsNow();
    }
}

void CMudView::onCertificateRejected(const CertificateFacts& facts, CertificateVerdict verdict) {
    if (!m_world)
        return;
    const unsigned series = m_series;
    const CertificateQuestion question = AskAboutCertificate(
        facts, verdict, m_world->m_name, m_world->m_host, m_world->m_port,
        m_world->m_settings.TrustFor(m_world->m_host, m_world->m_port));
    QPointer<CMudView> self(this);
    const CertificateChoice choice = m_host.judgeCertificate(this, question);
    // The window may have closed, or the player started over or
    // disconnected, while the question was up.
    if (!self || series != m_series || !m_world)
        return;
    if (choice == CertificateChoice::Cancel) {
        ShowStatus(SecureLine::CertificateRefused(verdict == CertificateVerdict::AskChanged));
        m_world.reset();
        titleChanged();
        markActivity();
        m_host.RefreshWorldBar();
        return;
    }
    if (choice == CertificateChoice::AlwaysTrust) {
        WorldSettings& settings = m_world->m_settings;
        settings.Trust(facts.sha256, m_world->m_host, m_world->m_port);
        // Trusted for a TLS server, a world set to plain would go on
        // connecting to it in clear; the player may turn TLS on for it.
        if (!settings.tls &&
            m_host.ui().askOkCancel("Use a secure connection (TLS) for " +
                                    ShownText(m_world->m_name) +
                                    " from now on?\n\nIt is set to connect without encryption; "
                                    "the certificate you now trust belongs to a secure server."))
            settings.DecideTls(true);
        // Trust must not wait for the end of the run: a crash would lose it.
        saveWorldSettingsNow();
    }
    m_approvedOnce = facts.sha256;
    // The attempt after the answer goes where the world points now. Where
    // that is where the last one went (the address a look-up found
    // included), it is the same connecting, said once already.
    const bool moved = m_world->m_host != m_attemptHost || m_world->m_port != m_port;
    applySecurity();
    m_socket->Create();
    if (moved) {
        m_hostText = m_attemptHost = m_world->m_host;
        m_port = m_world->m_port;
        ShowStatus(StatusLine::ConnectingNumeric(m_hostText, m_port));
    }
    m_socket->Connect(m_hostText, m_port);
}

void CMudView::onOptionData(unsigned char option, const std::string& topic) {
    if (option == Gmcp::Option || option == Msdp::Option) {
        onGameData();
        mapData(option, topic);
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
