#include "connection/CMudSocket.h"

#include "connection/SocketErrors.h"
#include "editors/FieldText.h"
#include "gamedata/Msdp.h"
#include "gamedata/MspLines.h"
#include "shell/CommandLine.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <optional>

#include <sys/socket.h>

namespace {
// A server that has taken nothing for this long while the queue is full is
// not reading at all.
constexpr int kStallTimeoutMs = 20000;
constexpr const char* kStalledLine =
    "%%% The server has stopped reading what is sent to it; the connection is closed.\n";
} // namespace

CMudSocket::CMudSocket(QObject* parent)
    : QObject(parent), m_telnet(std::make_unique<TelnetLayer>()) {
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kStallTimeoutMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &CMudSocket::onStalled);
}

CMudSocket::~CMudSocket() { dropSocket(); }

void CMudSocket::dropSocket() {
    m_waitingForDrain = false;
    m_stallTimer.stop();
    m_session.reset();
    m_sslErrors.clear();
    m_rejection.reset();
    m_tcpUp = false;
    if (m_handshakeTimer)
        m_handshakeTimer->stop();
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
    m_telnet = std::make_unique<TelnetLayer>();
    m_mssp = std::make_shared<MsspReader>();
    m_telnet->AddReader(m_mssp);
    m_gmcp.reset();
    m_gameData->Clear();
    if (m_gameDataWanted) {
        m_gmcp = std::make_shared<GmcpReader>(m_gameData, ProgramVersion(), m_soundsWanted);
        m_telnet->AddReader(m_gmcp);
        m_telnet->AddReader(std::make_shared<MsdpReader>(m_gameData));
    }
    if (m_soundsWanted)
        m_telnet->AddReader(std::make_shared<MspReader>());
    m_telnet->SetWindowSize(m_columns, m_rows);
    applyTerminal();
    m_encoder = {};
    m_closing = false;
    m_failureReason.clear();
    QTcpSocket* s = m_security.secure ? MakeTlsSocket(this) : new QTcpSocket(this);
    // A bounded read buffer lets a pause keep the data in the kernel, where
    // the server's sending stalls instead of our memory growing.
    s->setReadBufferSize(static_cast<qint64>(HeldTail::kMaxRead));
    if (auto* tls = qobject_cast<QSslSocket*>(s)) {
        watchHandshake(tls); // its own reading too
        // Encrypted bytes leaving count as the server reading.
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, s] {
            if (s == m_socket)
                onBytesWritten();
        });
    } else {
        connect(s, &QTcpSocket::connected, this, [this] { OnConnect(0); });
        connect(s, &QTcpSocket::readyRead, this, [this] { OnReceive(); });
    }
    connect(s, &QTcpSocket::bytesWritten, this, [this, s] {
        if (s == m_socket)
            onBytesWritten();
    });
    connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
        if (s != m_socket)
            return;
        if (!m_connected) {
            if (!handshakeFailed(e))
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
    const QString address = NetworkHost(host);
    m_peerHost = address;
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket.data())) {
        if (!QSslSocket::supportsSsl()) {
            OnConnect(SocketError::TlsUnavailable);
            return;
        }
        tls->connectToHostEncrypted(address, port, NetworkHost(m_security.peerName));
    } else {
        m_socket->connectToHost(address, port);
    }
}

QHostAddress CMudSocket::PeerAddress() const {
    return m_socket && m_connected ? m_socket->peerAddress() : QHostAddress();
}

void CMudSocket::OnConnect(int error) {
    if (error == 0)
        m_connected = true;
    if (m_owner.socketConnected)
        m_owner.socketConnected(error);
    m_paused = false;
}

void CMudSocket::OnReceive() {
    if (m_paused && m_closing) {
        // Paused while the server's last words were read: the rest stays
        // unread, as it would have at the close.
        finishClose(m_closeError);
        return;
    }
    if (m_paused || !m_socket)
        return;
    // Answers the server does not take are not made: the layer waits, the
    // socket's data waits in the system, and the server's sending stalls.
    // After the server's close nothing can be sent, so its last words are
    // read whatever waits.
    if (!m_closing && WaitingToSend() >= TelnetLayer::kSendBacklogLimit) {
        m_waitingForDrain = true;
        if (!m_stallTimer.isActive())
            m_stallTimer.start();
        return;
    }
    QTcpSocket* s = m_socket;
    // One read takes no more than the block has room for behind the held
    // tail, so a server that never speaks telnet gets exactly the blocks
    // it always did.
    const std::size_t room = HeldTail::ReadLimit(m_tail.HeldLength());
    applyTerminal();
    if (!m_telnet->HasPending()) {
        std::string raw(room, '\0');
        const qint64 n = s->read(raw.data(), static_cast<qint64>(room));
        if (n <= 0) {
            // Nothing yet (a resumed pause reads at once): a held-back piece
            // waits for the bytes that complete it. Only the socket's close
            // ends the stream.
            if (m_closing)
                finishClose(m_closeError);
            return;
        }
        raw.resize(static_cast<std::size_t>(n));
        m_telnet->Feed(raw);
    }
    TelnetPiece piece = m_telnet->Pull(room);
    queueReplies();
    std::optional<std::string> block;
    if (!piece.data.empty()) {
        block.emplace(HeldTail::kBlockSize, '\0');
        const std::size_t held = m_tail.Restore(block->data());
        std::memcpy(block->data() + held, piece.data.data(), piece.data.size());
        block->resize(m_tail.Complete(block->data(), held + piece.data.size()));
    }
    // A read of nothing but telnet commands posts no text: an empty block
    // would run the triggers over the unfinished line once more.
    if (block || !piece.events.empty()) {
        QMetaObject::invokeMethod(
            this,
            [this, text = std::move(block), events = std::move(piece.events)]() mutable {
                if (text && m_owner.socketData)
                    m_owner.socketData(std::move(*text));
                if (!events.empty() && m_owner.telnetEvents)
                    m_owner.telnetEvents(std::move(events));
            },
            Qt::QueuedConnection);
    }
    // The platform tells about new data only; what a read left behind, and
    // what the layer still holds (a compressed stream expands a piece at a
    // time), is read on the next turn of the loop.
    if (m_telnet->HasPending() || s->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this] { OnReceive(); }, Qt::QueuedConnection);
    else if (m_closing)
        finishClose(m_closeError);
}

void CMudSocket::queueReplies() {
    std::string replies = m_telnet->TakeReplies();
    if (replies.empty() || !m_socket)
        return;
    // Answers are protocol, not lines: they go out as they are.
    m_sendQueue.push_back(std::move(replies));
    if (!m_sendScheduled) {
        m_sendScheduled = true;
        QMetaObject::invokeMethod(this, [this] { OnSend(); }, Qt::QueuedConnection);
    }
}

std::size_t CMudSocket::WaitingToSend() const {
    std::size_t n = m_socket ? static_cast<std::size_t>(m_socket->bytesToWrite()) : 0;
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket.data()))
        n += static_cast<std::size_t>(tls->encryptedBytesToWrite());
    for (const std::string& text : m_sendQueue)
        n += text.size();
    return n;
}

void CMudSocket::onBytesWritten() {
    if (!m_waitingForDrain)
        return;
    if (WaitingToSend() >= TelnetLayer::kSendBacklogLimit) {
        // The server reads, if slowly: it gets the full time again.
        m_stallTimer.start();
        return;
    }
    m_waitingForDrain = false;
    m_stallTimer.stop();
    QMetaObject::invokeMethod(this, [this] { OnReceive(); }, Qt::QueuedConnection);
}

void CMudSocket::onStalled() {
    if (!m_waitingForDrain || !m_socket)
        return;
    m_waitingForDrain = false;
    // Told like a broken stream: one status line, then the world window
    // drops the link.
    postEvents({{TelnetEvent::Kind::Broken, kStalledLine}});
}

void CMudSocket::applyTerminal() {
    if (!m_terminal)
        return;
    const Terminal t = m_terminal();
    m_telnet->SetCaps(t.caps);
    m_telnet->SetShowNegotiation(t.showNegotiation);
    // A size that changed without a resize (the wrap setting) is told too.
    tellWindowSize(t.columns, t.rows);
}

void CMudSocket::SetWindowSize(int columns, int rows) {
    applyTerminal();
    tellWindowSize(columns, rows);
}

void CMudSocket::tellWindowSize(int columns, int rows) {
    m_columns = columns;
    m_rows = rows;
    std::vector<TelnetEvent> events = m_telnet->SetWindowSize(columns, rows);
    if (m_connected)
        queueReplies();
    else
        m_telnet->TakeReplies();
    if (!events.empty())
        postEvents(std::move(events));
}

void CMudSocket::postEvents(std::vector<TelnetEvent> events) {
    QMetaObject::invokeMethod(this, [this, events = std::move(events)]() mutable {
        if (m_owner.telnetEvents)
            m_owner.telnetEvents(std::move(events));
    }, Qt::QueuedConnection);
}

bool CMudSocket::GameDataOn() const {
    return m_telnet->OptionOn(Gmcp::Option) || m_telnet->OptionOn(Msdp::Option);
}

bool CMudSocket::MspOn() const {
    return m_telnet->OptionOn(Msp::Option);
}

std::deque<GmcpMessage> CMudSocket::TakeRoomMessages() {
    return m_gmcp ? m_gmcp->TakeRoomMessages() : std::deque<GmcpMessage>{};
}

std::deque<MediaCommand> CMudSocket::TakeMedia() {
    return m_gmcp ? m_gmcp->TakeMedia() : std::deque<MediaCommand>{};
}

bool CMudSocket::SendGmcp(const std::string& name, const std::string& json) {
    if (!m_connected || !m_telnet->SendSubnegotiation(Gmcp::Option, GmcpPayload(name, json)))
        return false;
    queueReplies();
    return true;
}

bool CMudSocket::SendFormat(std::string text) {
    if (!m_connected)
        return false;
    // Once the server has spoken telnet, lines end in CR LF and a 0xFF
    // byte is doubled; a server that never did gets the bytes as they are.
    if (m_telnet->SpeaksTelnet())
        text = m_encoder.Encode(text);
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
    if (m_closing)
        return;
    // The server's last words arrive before its close: read what is left
    // unless the user has paused. Text still in the telnet layer is taken a
    // piece per turn of the loop, like any other, and the close follows it.
    if (!m_paused && m_socket &&
        (m_socket->bytesAvailable() > 0 || m_telnet->HasPending())) {
        m_closing = true;
        m_closeError = error;
        QMetaObject::invokeMethod(this, [this] { OnReceive(); }, Qt::QueuedConnection);
        return;
    }
    finishClose(error);
}

void CMudSocket::finishClose(int error) {
    m_closing = false;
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
    m_closing = false;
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

QString CMudSocket::NetworkHost(const std::string& host) {
    const std::string shown = ShownText(host);
    const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
    // A name that is no valid IDNA name is passed on as it is and fails
    // in the look-up, as any unknown name does.
    const QByteArray ace = QUrl::toAce(text);
    return ace.isEmpty() ? text : QString::fromLatin1(ace);
}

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
