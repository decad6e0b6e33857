#pragma once

#include "connection/HeldTail.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <string>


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
    };

    explicit CMudSocket(QObject* parent = nullptr);
    ~CMudSocket() override;

    void SetOwner(Owner owner) { m_owner = std::move(owner); }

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

    bool HasSocket() const { return m_socket != nullptr; }
    // The local port of the link, for tests that watch the server side.
    quint16 LocalPort() const;

    // The platform's error as the connection's error code.
    static int ErrorCode(QAbstractSocket::SocketError error, const QString& errorString);

private:
    void OnConnect(int error);
    void OnReceive();
    void OnSend();
    void OnClose(int error);
    void dropSocket();

    Owner m_owner;
    QPointer<QTcpSocket> m_socket;
    std::deque<std::string> m_sendQueue;
    HeldTail m_tail;
    bool m_connected = false;
    bool m_paused = false;
    bool m_sendScheduled = false;
};
