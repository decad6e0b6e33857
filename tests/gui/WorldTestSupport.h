#pragma once

// Shared pieces of the widget tests: a loopback server that keeps the raw
// accepted sockets (so a test sees resets and exact bytes), and a stand-in
// for the application around a world window.

#include "../core/FakeUserInterface.h"
#include "display/CMudView.h"
#include "display/COutputWnd.h"
#include "display/Escape.h"
#include "display/WorldHost.h"
#include "persistence/MudDoc.h"
#include "base/AppSettings.h"

#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class LoopbackServer : public QTcpServer {
public:
    // Port 0 lets the system choose a free port, which serverPort() then reports; a failed listen
    // is left for the caller to check with isListening().
    LoopbackServer() { listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    // No QTcpSocket owns these descriptors, so they are closed here; to a still connected client
    // this is the peer going away.
    ~LoopbackServer() override {
        for (int fd : m_clients)
            ::close(fd);
    }

    int clientCount() const { return static_cast<int>(m_clients.size()); }
    // The newest connection is the one that send and received act on; -1 means none has arrived
    // yet.
    int client() const { return m_clients.empty() ? -1 : m_clients.back(); }

    void send(const std::string& bytes) const {
        QVERIFY(client() >= 0);
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE and ending the whole
        // run; a short or failed send records a test failure.
        QCOMPARE(::send(client(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                 static_cast<ssize_t>(bytes.size()));
    }
    // Everything that has arrived so far, without waiting.
    std::string received() {
        char buf[4096];
        for (;;) {
            // Drains until recv would block. Bytes collect in m_in across calls and clients, so
            // each call returns everything received so far, not just what is new.
            const ssize_t n = ::recv(client(), buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                m_in.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // A return of 0 is an orderly close and ECONNRESET a reset; either flag stays set once
            // seen.
            if (n == 0)
                m_peerClosed = true;
            else if (errno == ECONNRESET)
                m_reset = true;
            return m_in;
        }
    }
    // Reads first, so a reset that arrived since the last call is noticed.
    bool wasReset() {
        received();
        return m_reset;
    }
    bool peerClosed() {
        received();
        return m_peerClosed;
    }
    // Needs at least one accepted client; closing it from the server side lets a test watch the
    // view react to the peer leaving.
    void closeClient() {
        ::close(m_clients.back());
        m_clients.pop_back();
    }

protected:
    // Not calling the base keeps Qt from wrapping the descriptor in a QTcpSocket and queuing it as
    // a pending connection.
    void incomingConnection(qintptr fd) override { m_clients.push_back(static_cast<int>(fd)); }

private:
    std::vector<int> m_clients;
    std::string m_in;
    bool m_reset = false;
    bool m_peerClosed = false;
};

class TestHost : public WorldHost {
public:
    // env() runs in doc's initializer and points at fakeUi; fakeUi is declared before doc, so it
    // is already built when doc uses it.
    TestHost() : doc(env()) {
        doc.OnNewDocument();
        s.m_foreground = 0xC0C0C0;
        s.m_background = 0;
        s.m_font.height = -14;
        s.m_font.faceName = "DejaVu Sans Mono";
    }
    CMudDoc::Environment env() {
        CMudDoc::Environment e;
        e.ui = &fakeUi;
        return e;
    }
    CWorld* addWorld(const std::string& name, const std::string& host, quint16 port) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        w->m_host = host;
        w->m_port = port;
        doc.AddWorld(w);
        return w.get();
    }

    AppSettings& settings() override { return s; }
    UserInterface& ui() override { return fakeUi; }
    CMudDoc* document() override { return &doc; }
    // Attempts follow each other without a wait, and the recorded counts let a test check the
    // growing series.
    std::chrono::milliseconds retryDelay(int failedAttempts) override {
        delays.push_back(failedAttempts);
        return std::chrono::milliseconds(0);
    }

    // Answers look-ups from a table, a moment later, without asking any
    // name server: a known name gives its address, any other "not found".
    void lookupHost(const QString& name, QObject* context,
                    std::function<void(const QHostInfo&)> done) override {
        lookups.push_back(name.toStdString());
        QHostInfo info;
        if (auto it = names.find(name.toStdString()); it != names.end()) {
            info.setAddresses({QHostAddress(QString::fromStdString(it->second))});
        } else {
            info.setError(QHostInfo::HostNotFound);
            info.setErrorString(QStringLiteral("Host not found"));
        }
        // Queued delivery makes the answer arrive on a later event-loop turn, as a real look-up
        // would, so whatever the caller does right after lookupHost returns happens before done
        // runs.
        QMetaObject::invokeMethod(context, [done = std::move(done), info] { done(info); },
                                  Qt::QueuedConnection);
    }

    // Known host names mapped to address text; lookups records every name asked for, in order.
    std::map<std::string, std::string> names;
    std::vector<std::string> lookups;
    AppSettings s;
    FakeUserInterface fakeUi;
    CMudDoc doc;
    std::vector<int> delays;
};

// The output as plain text, oldest line first, one "\n" after each line.
inline std::string OutputText(const COutputWnd& out) {
    std::string text;
    // Index LineCount()-1 is the oldest line and 0 the newest, hence the backward walk.
    for (int i = out.buffer().LineCount() - 1; i >= 0; --i)
        text += StripEscapes(out.buffer().Line(i)) + "\n";
    return text;
}

inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // Each search restarts one past the last match, so overlapping matches count: "aaa" holds "aa"
    // twice.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
