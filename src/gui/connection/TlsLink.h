#pragma once

#include "connection/Certificate.h"

#include <QList>
#include <QSslError>

#include <string>

class QObject;
class QSslCertificate;
class QSslSocket;

// What one connection attempt is to do about TLS.
struct TlsTarget {
    bool secure = false;
    // The world's host as configured: sent as SNI, and the name the
    // certificate must carry (the attempt itself may use a looked-up
    // address).
    std::string peerName;
    // The fingerprint the world trusts (its setting), and the one the player
    // accepted for the current series of attempts only.
    std::string trusted;
    std::string approvedOnce;
};

// A secure link once it is up.
struct TlsSession {
    std::string protocol; // "TLS 1.3"
    std::string cipher;   // "TLS_AES_256_GCM_SHA384"
    // The certificate passed because the player trusts it, not because the
    // system's authorities vouch for it.
    bool trustedByPlayer = false;
    CertificateFacts certificate;
};

// A socket for a secure link: TLS 1.2 or newer, the peer verified against
// the system's authorities and the host name.
QSslSocket* MakeTlsSocket(QObject* parent);

// The certificate and the TLS library's objections to it in the core's terms.
CertificateFacts CertificateFactsOf(const QSslCertificate& certificate,
                                    const QList<QSslError>& errors);
CertificateProblem CertificateProblemOf(QSslError::SslError error);
// "TLS 1.2", "TLS 1.3".
std::string TlsProtocolName(int protocol);
