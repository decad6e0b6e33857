// The secure side of CMudSocket: the TLS handshake, the check of the
// server's certificate, and how a handshake that fails or stalls ends the
// attempt. Nothing reaches the owner as connected before the certificate
// has passed, so the connect text and typed lines are only ever sent
// encrypted to a server the player accepted.
#include "connection/CMudSocket.h"

#include "connection/SecureText.h"
#include "connection/SocketErrors.h"

#include <QSslCipher>

void CMudSocket::watchHandshake(QSslSocket* socket) {
    if (!m_handshakeTimer) {
        m_handshakeTimer = new QTimer(this);
        m_handshakeTimer->setSingleShot(true);
        connect(m_handshakeTimer, &QTimer::timeout, this, [this] {
            if (!m_socket || m_connected)
                return;
            // A server that takes the TCP link but never answers TLS (or
            // answers too slowly): the attempt fails like a refused one.
            OnConnect(SocketError::TlsTimedOut);
        });
    }
    connect(socket, &QSslSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        m_tcpUp = true;
        m_handshakeTimer->start(m_handshakeTimeoutMs);
    });
    connect(socket, &QSslSocket::sslErrors, this, [this, socket](const QList<QSslError>& errors) {
        if (socket != m_socket)
            return;
        m_sslErrors = errors;
        const CertificateFacts facts = CertificateFactsOf(socket->peerCertificate(), errors);
        const CertificateVerdict verdict =
            JudgeCertificate(facts, m_security.trusted, m_security.approvedOnce);
        if (verdict == CertificateVerdict::Accept)
            socket->ignoreSslErrors(errors);
        else
            // Not ignored, the library ends the handshake with an error;
            // handshakeFailed turns that into the question for the player.
            m_rejection.emplace(facts, verdict);
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] {
        if (socket == m_socket)
            onEncrypted(socket);
    });
    // The TLS library tells of every 4 KiB it decrypts, while it goes on
    // decrypting what has arrived. Reading at each would run every block of
    // 4 KiB through the whole incoming pipeline; read once it is done, as
    // much as the block can hold, as from a plain socket.
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        if (socket != m_socket || m_tlsReadScheduled)
            return;
        m_tlsReadScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_tlsReadScheduled = false;
                OnReceive();
            },
            Qt::QueuedConnection);
    });
}

void CMudSocket::onEncrypted(QSslSocket* socket) {
    m_handshakeTimer->stop();
    const CertificateFacts facts = CertificateFactsOf(socket->peerCertificate(), m_sslErrors);
    const CertificateVerdict verdict =
        JudgeCertificate(facts, m_security.trusted, m_security.approvedOnce);
    if (verdict != CertificateVerdict::Accept) {
        // A certificate the system's authorities accept, but not the one the
        // player pinned for this world.
        rejectCertificate(facts, verdict);
        return;
    }
    TlsSession session;
    session.protocol = TlsProtocolName(static_cast<int>(socket->sessionProtocol()));
    session.cipher = socket->sessionCipher().name().toStdString();
    session.trustedByPlayer = !facts.problems.empty() || !m_security.trusted.empty();
    session.certificate = facts;
    m_session = std::move(session);
    OnConnect(0);
}

bool CMudSocket::handshakeFailed(QAbstractSocket::SocketError error) {
    if (!qobject_cast<QSslSocket*>(m_socket.data()))
        return false;
    if (m_rejection) {
        auto [facts, verdict] = std::move(*m_rejection);
        rejectCertificate(std::move(facts), verdict);
        return true;
    }
    if (!m_tcpUp)
        return false; // refused, unreachable ...: as for a plain link
    m_failureReason.clear();
    int code = SocketError::TlsHandshakeFailed;
    if (error == QAbstractSocket::SslHandshakeFailedError) {
        // The library's reason (a protocol version or cipher the two sides
        // do not share) is what the player or the game's staff can act on.
        m_failureReason = HandshakeReason(m_socket->errorString().toStdString());
        if (ServerSpeaksNoTls(m_failureReason))
            code = SocketError::TlsNotOffered;
    }
    OnConnect(code);
    return true;
}

void CMudSocket::rejectCertificate(CertificateFacts facts, CertificateVerdict verdict) {
    // The socket is inside one of its own signals: it is let go now, and
    // closed and deleted once that signal is over; nothing more of it
    // reaches this object.
    if (QTcpSocket* s = m_socket) {
        m_socket = nullptr;
        s->disconnect(this);
        QMetaObject::invokeMethod(
            s,
            [s] {
                s->abort();
                s->deleteLater();
            },
            Qt::QueuedConnection);
    }
    dropSocket(); // the state of the handshake
    m_connected = false;
    QMetaObject::invokeMethod(
        this,
        [this, facts = std::move(facts), verdict]() mutable {
            if (m_owner.certificateRejected)
                m_owner.certificateRejected(std::move(facts), verdict);
        },
        Qt::QueuedConnection);
}
