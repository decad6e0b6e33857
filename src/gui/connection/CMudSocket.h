#pragma once

#include "connection/HeldTail.h"
#include "connection/Mssp.h"
#include "connection/TelnetLayer.h"
#include "connection/TlsLink.h"
#include "gamedata/GameData.h"
#include "gamedata/Gmcp.h"

#include <QAbstractSocket>
#include <QSslSocket>
#include <QTimer>
#include <QTcpSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


// The TCP link of one world window. Reports to its owner through callbacks
// that stand for the old window messages: connect outcomes and closes made
// by Disconnect are delivered at once (sent), received blocks and closes by
// the server are queued (posted), so a block read before the close is
// handled before it.
class CMudSocket : public QObject {
    Q_OBJECT
public:
    struct Owner {
        std::function<void(int error)> socketConnected;       // sent
        std::function<void(int error)> socketClosed;          // sent by Disconnect, else posted
        std::function<void(std::string block)> socketData;    // posted
        // What the telnet layer found after the text of a read: prompt
        // ends, password mode, status lines. Posted behind that text.
        std::function<void(std::vector<TelnetEvent> events)> telnetEvents;
        // A secure link stopped because the player has to judge the server's
        // certificate (posted); nothing was sent, and the socket is gone.
        std::function<void(CertificateFacts facts, CertificateVerdict verdict)>
            certificateRejected;
    };

    explicit CMudSocket(QObject* parent = nullptr);
    ~CMudSocket() override;

    void SetOwner(Owner owner) { m_owner = std::move(owner); }

    // Whether the next attempts are secure, and what their certificates are
    // checked against; read by Create and Connect.
    void SetSecurity(TlsTarget target) { m_security = std::move(target); }
    const TlsTarget& Security() const { return m_security; }
    // The TLS session of the link while it is up and secure.
    const std::optional<TlsSession>& Session() const { return m_session; }
    bool IsSecure() const { return m_connected && m_session.has_value(); }
    // How long a TLS handshake may take before the attempt fails.
    void SetHandshakeTimeout(int milliseconds) { m_handshakeTimeoutMs = milliseconds; }
    static constexpr int kHandshakeTimeoutMs = 15000;
    int HandshakeTimeout() const { return m_handshakeTimeoutMs; }
    // The TLS library's words for the last failed handshake; empty when it
    // gave none.
    const std::string& FailureReason() const { return m_failureReason; }
    // What the server of this connection said about itself (MSSP).
    const MsspReader& ServerInfo() const { return *m_mssp; }
    // Whether the next links take the game's data (GMCP and MSDP); read by
    // Create.
    void SetGameDataWanted(bool on) { m_gameDataWanted = on; }
    // Whether the next links agree to MSP (sound triggers in the text).
    void SetSoundsWanted(bool on) { m_soundsWanted = on; }
    bool MspOn() const;
    // The game's data of this window: kept across reads, emptied by
    // ClearGameData (the window does at each close).
    const GameData& Data() const { return *m_gameData; }
    void ClearGameData() { m_gameData->Clear(); }
    // The server agreed to send GMCP or MSDP on the current link.
    bool GameDataOn() const;
    // Sound requests of the server since the last call.
    std::deque<MediaCommand> TakeMedia();
    // The game's room messages since the last call, in order.
    std::deque<GmcpMessage> TakeRoomMessages();
    // Sends a GMCP message of the client; false when the link has no GMCP.
    bool SendGmcp(const std::string& name, const std::string& json);

    // A fresh socket for the next attempt (the old one, if any, is dropped).
    void Create();
    // Starts an asynchronous connect to a dotted address or a host name.
    void Connect(const std::string& host, std::uint16_t port);
    // Drops the link at once (the server sees a reset) and reports the close
    // before returning. Returns false when there was no socket.
    bool Disconnect();

    // Queues text for sending; false (nothing queued) while not connected.
    bool SendFormat(std::string text);
    bool IsConnected() const { return m_connected; }

    // While paused nothing is read: the data waits in the socket. Resuming
    // reads at once.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // Which cut-off sequences the next reads hold back (HeldTail).
    void SetCharacterSet(CharacterSet charset) { m_tail.SetCharacterSet(charset); }

    // What the terminal-type and character-set answers promise, and
    // whether each telnet command is reported as a status line; asked
    // before each read, so a changed setting counts from the next one.
    struct Terminal {
        TerminalCaps caps;
        bool showNegotiation = false;
        int columns = 80, rows = 24; // the output window's size in characters
    };
    void SetTerminalSource(std::function<Terminal()> source) { m_terminal = std::move(source); }
    // The output window's size in characters, for a server that asks.
    void SetWindowSize(int columns, int rows);
    // The server of this connection has spoken telnet / echoes typed text.
    bool SpeaksTelnet() const { return m_telnet->SpeaksTelnet(); }
    bool ServerEchoes() const { return m_telnet->ServerEchoes(); }

    // Bytes queued for the server and not yet taken by the system: while
    // they reach the bound, nothing more is pulled from the telnet layer.
    std::size_t WaitingToSend() const;
    // How long the link may stay full without the server taking a byte
    // before it is dropped.
    void SetStallTimeout(int ms) { m_stallTimer.setInterval(ms); }

    bool HasSocket() const { return m_socket != nullptr; }
    // The local port of the link, for tests that watch the server side.
    quint16 LocalPort() const;
    // The host of the last Connect as the network took it, and the address
    // the link reached (null while not connected).
    const QString& PeerHost() const { return m_peerHost; }
    QHostAddress PeerAddress() const;

    // A world's host as the network takes it: its text (UTF-8, or
    // Windows-1252 where it is not) in the ASCII form of IDNA, so that the
    // look-up, the connection and the name sent for the certificate (SNI)
    // all name the same host.
    static QString NetworkHost(const std::string& host);

    // The platform's error as the connection's error code.
    static int ErrorCode(QAbstractSocket::SocketError error, const QString& errorString);

private:
    void OnConnect(int error);
    void OnReceive();
    void OnSend();
    void OnClose(int error);
    void dropSocket();
    void finishClose(int error);
    void queueReplies();
    void postEvents(std::vector<TelnetEvent> events);
    void onBytesWritten();
    void onStalled();
    // TLS (CMudSocketTls.cpp): the handshake's signals, its end, and a
    // failure while it runs; false when the failure is not the handshake's.
    void watchHandshake(QSslSocket* socket);
    void onEncrypted(QSslSocket* socket);
    bool handshakeFailed(QAbstractSocket::SocketError error);
    void rejectCertificate(CertificateFacts facts, CertificateVerdict verdict);

    Owner m_owner;
    QPointer<QTcpSocket> m_socket;
    QString m_peerHost;
    std::deque<std::string> m_sendQueue;
    HeldTail m_tail;
    // A fresh layer for each socket: nothing negotiated outlives its link.
    std::unique_ptr<TelnetLayer> m_telnet;
    TelnetLineEncoder m_encoder;
    std::function<Terminal()> m_terminal;
    void applyTerminal();
    void tellWindowSize(int columns, int rows);
    int m_columns = 80, m_rows = 24;
    // The server closed while text still waited in the telnet layer: the
    // close is reported once that text has been read.
    bool m_closing = false;
    int m_closeError = 0;
    bool m_connected = false;
    bool m_paused = false;
    bool m_sendScheduled = false;
    // Reading waits for the server to take what waits to be sent; the
    // timer runs while it takes nothing.
    bool m_waitingForDrain = false;
    QTimer m_stallTimer;

    TlsTarget m_security;
    std::optional<TlsSession> m_session;
    std::shared_ptr<MsspReader> m_mssp = std::make_shared<MsspReader>();
    bool m_gameDataWanted = true;
    bool m_soundsWanted = true;
    std::shared_ptr<GameData> m_gameData = std::make_shared<GameData>();
    std::shared_ptr<GmcpReader> m_gmcp;
    // The TLS library's objections to the certificate of the handshake that
    // runs, and the player's verdict pending on it.
    QList<QSslError> m_sslErrors;
    std::optional<std::pair<CertificateFacts, CertificateVerdict>> m_rejection;
    bool m_tcpUp = false; // the TCP link is up, its handshake runs
    bool m_tlsReadScheduled = false;
    QTimer* m_handshakeTimer = nullptr;
    int m_handshakeTimeoutMs = kHandshakeTimeoutMs;
    std::string m_failureReason;
};
