#include "connection/CMudSocket.h"

#include "connection/SocketErrors.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

CMudSocket::CMudSocket(QObject* parent) : QObject(parent) {}

CMudSocket::~CMudSocket() { dropSocket(); }

void CMudSocket::dropSocket() {
    if (!m_socket)
        return;
    QTcpSocket* s = m_socket;
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void CMudSocket::Create() {
    dropSocket();
    auto* s = new QTcpSocket(this);
    // A bounded read buffer lets a pause keep the data in the kernel, where
    // the server's sending stalls instead of our memory growing.
    s->setReadBufferSize(static_cast<qint64>(HeldTail::kMaxRead));
    connect(s, &QTcpSocket::connected, this, [this] { OnConnect(0); });
    connect(s, &QTcpSocket::readyRead, this, [this] { OnReceive(); });
    connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s != m_socket)
            return;
        if (!m_connected) {
            OnConnect(ErrorCode(e, s->errorString()));
        } else {
            OnClose(e == QAbstractSocket::RemoteHostClosedError ? 0 : ErrorCode(e, s->errorString()));
        }
    });
    connect(s, &QTcpSocket::disconnected, this, [this, s] {
        if (s == m_socket && m_connected)
            OnClose(0);
    });
    m_socket = s;
}

void CMudSocket::Connect(const std::string& host, std::uint16_t port) {
    if (!m_socket)
        Create();
    m_socket->connectToHost(QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size())),
                            port);
}

void CMudSocket::OnConnect(int error) {
    if (error == 0)
        m_connected = true;
    if (m_owner.socketConnected)
        m_owner.socketConnected(error);
    m_paused = false;
}

void CMudSocket::OnReceive() {
    if (m_paused || !m_socket)
        return;
    QTcpSocket* s = m_socket;
    auto block = m_tail.ReadBlock([s](char* dest, std::size_t max) {
        return s->read(dest, static_cast<qint64>(max));
    });
    if (!block)
        return;
    QMetaObject::invokeMethod(this, [this, text = std::move(*block)]() mutable {
        if (m_owner.socketData)
            m_owner.socketData(std::move(text));
    }, Qt::QueuedConnection);
    // The platform tells about new data only; what a read left behind is
    // read on the next turn of the loop.
    if (s->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this] { OnReceive(); }, Qt::QueuedConnection);
}

bool CMudSocket::SendFormat(std::string text) {
    if (!m_connected)
        return false;
    m_sendQueue.push_back(std::move(text));
    // The queue goes out when the socket can take it, after the current
    // message has been handled.
    if (!m_sendScheduled) {
        m_sendScheduled = true;
        QMetaObject::invokeMethod(this, [this] { OnSend(); }, Qt::QueuedConnection);
    }
    return true;
}

void CMudSocket::OnSend() {
    m_sendScheduled = false;
    while (!m_sendQueue.empty()) {
        if (m_socket && m_connected)
            m_socket->write(m_sendQueue.front().data(),
                            static_cast<qint64>(m_sendQueue.front().size()));
        m_sendQueue.pop_front();
    }
}

void CMudSocket::OnClose(int error) {
    // The server's last words arrive before its close: read what is left
    // unless the user has paused.
    if (!m_paused && m_socket)
        while (m_socket && m_socket->bytesAvailable() > 0)
            OnReceive();
    m_connected = false;
    dropSocket();
    QMetaObject::invokeMethod(this, [this, error] {
        if (m_owner.socketClosed)
            m_owner.socketClosed(error);
    }, Qt::QueuedConnection);
    m_paused = false;
}

bool CMudSocket::Disconnect() {
    m_connected = false;
    m_sendQueue.clear();
    if (!m_socket)
        return false;
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        // Linger on with a time of 0: closing drops the link at once and the
        // server sees a reset rather than an orderly end.
        linger lg{};
        lg.l_onoff = 1;
        lg.l_linger = 0;
        ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    }
    dropSocket();
    if (m_owner.socketClosed)
        m_owner.socketClosed(0);
    return true;
}

void CMudSocket::SetPaused(bool paused) {
    m_paused = paused;
    if (!paused)
        OnReceive();
}

quint16 CMudSocket::LocalPort() const { return m_socket ? m_socket->localPort() : 0; }

int CMudSocket::ErrorCode(QAbstractSocket::SocketError error, const QString& errorString) {
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::ConnectionRefusedError: return SocketError::Refused;
    case E::RemoteHostClosedError: return SocketError::ConnectionReset;
    case E::HostNotFoundError: return SocketError::HostNotFound;
    case E::SocketAccessError: return SocketError::AccessDenied;
    case E::SocketResourceError: return SocketError::NoBufferSpace;
    case E::SocketTimeoutError: return SocketError::TimedOut;
    case E::UnsupportedSocketOperationError: return SocketError::NotSupported;
    case E::AddressInUseError: return SocketError::AddressInUse;
    case E::SocketAddressNotAvailableError: return SocketError::AddressNotAvailable;
    case E::NetworkError:
        // Qt folds several failures into one; its text tells them apart.
        if (errorString.contains(QLatin1String("Host unreachable"), Qt::CaseInsensitive))
            return SocketError::HostUnreachable;
        if (errorString.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
            return SocketError::TimedOut;
        if (errorString.contains(QLatin1String("reset"), Qt::CaseInsensitive))
            return SocketError::ConnectionReset;
        return SocketError::NetworkUnreachable;
    default: return SocketError::Other;
    }
}
