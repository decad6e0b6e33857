#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"

#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server on 127.0.0.1 that records the first byte of every connection and
// then either resets it (a handshake broken on the way), stays silent (a
// stalled handshake), or answers in plain text (a game that speaks no TLS).
class FirstByteServer : public QTcpServer {
public:
    enum class Mode { Reset, Silent, PlainText };
    explicit FirstByteServer(Mode mode, quint16 port = 0) : m_mode(mode) {
        listen(QHostAddress(QStringLiteral("127.0.0.1")), port);
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    ~FirstByteServer() override {
        for (const Link& l : m_links)
            if (l.fd >= 0)
                ::close(l.fd);
    }
    int connections() const { return static_cast<int>(m_links.size()); }
    // The first byte each connection sent, in order; -1 while none came.
    std::vector<int> firstBytes() const {
        std::vector<int> out;
        for (const Link& l : m_links)
            out.push_back(l.first);
        return out;
    }
    // Everything the connections sent, one after another.
    std::string received() const {
        std::string all;
        for (const Link& l : m_links)
            all += l.bytes;
        return all;
    }

protected:
    void incomingConnection(qintptr fd) override {
        m_links.push_back({static_cast<int>(fd), -1, {}});
        if (m_mode == Mode::PlainText) {
            const char hello[] = "Welcome to a plain old game!\r\n";
            ::send(static_cast<int>(fd), hello, sizeof hello - 1, MSG_NOSIGNAL);
        }
    }

private:
    struct Link {
        int fd;
        int first;
        std::string bytes;
    };
    void poll() {
        for (Link& l : m_links) {
            if (l.fd < 0)
                continue;
            char buf[4096];
            const ssize_t n = ::recv(l.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                continue;
            if (l.first < 0)
                l.first = static_cast<unsigned char>(buf[0]);
            l.bytes.append(buf, static_cast<std::size_t>(n));
            if (m_mode == Mode::Reset) {
                linger lg{1, 0};
                ::setsockopt(l.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
                ::close(l.fd);
                l.fd = -1;
            }
        }
    }
    Mode m_mode;
    std::vector<Link> m_links;
    QTimer m_poll;
};

class SlowHandshakeHost : public TestHost {
public:
    int tlsHandshakeTimeoutMs() override { return handshakeMs; }
    int handshakeMs = 20000;
};

constexpr int kTlsHandshakeRecord = 0x16;

} // namespace

// A series of attempts to a secure world: whatever breaks an attempt, the
// next one goes to the same world, with TLS.
class RetrySeriesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SlowHandshakeHost> host;
    std::unique_ptr<CMudView> view;

    std::string output() const { return OutputText(*view->output()); }
    // Whether the output says this, however its lines were wrapped.
    bool said(const std::string& text) const {
        const auto squeeze = [](std::string s) {
            std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
            return s;
        };
        return squeeze(output()).find(squeeze(text)) != std::string::npos;
    }

private slots:
    void init() {
        host = std::make_unique<SlowHandshakeHost>();
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    void cleanup() {
        view.reset();
        host.reset();
    }

    void aSecureSeriesStaysWithItsWorldAndSecure_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("handshake reset") << QStringLiteral("reset");
        QTest::newRow("handshake stalls") << QStringLiteral("stall");
    }
    void aSecureSeriesStaysWithItsWorldAndSecure() {
        QFETCH(QString, failure);
        // Two worlds of one name, as old lists may hold: the secure one
        // first, a plain one of the same host after it.
        FirstByteServer plain(FirstByteServer::Mode::PlainText);
        QVERIFY(plain.isListening());
        std::unique_ptr<FirstByteServer> secure;
        quint16 securePort = 0;
        if (failure == QLatin1String("refused")) {
            FirstByteServer probe(FirstByteServer::Mode::Silent);
            securePort = probe.serverPort();
        } else {
            secure = std::make_unique<FirstByteServer>(failure == QLatin1String("reset")
                                                           ? FirstByteServer::Mode::Reset
                                                           : FirstByteServer::Mode::Silent);
            QVERIFY(secure->isListening());
            securePort = secure->serverPort();
            host->handshakeMs = 200;
        }
        CWorld* world = host->addWorld("h", "127.0.0.1", securePort);
        world->m_settings.tls = true;
        world->m_connectText = "connect name password";
        host->addWorld("h", "127.0.0.1", plain.serverPort());

        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(!host->delays.empty(), 10000);
        if (!secure) {
            // The secure port opens while the series runs.
            secure = std::make_unique<FirstByteServer>(FirstByteServer::Mode::Silent, securePort);
            QVERIFY(secure->isListening());
        }
        // Attempts after the first failure that have said something (the
        // retries spin without a wait here, so the newest may not have yet).
        const auto spoken = [&] {
            std::vector<int> known;
            for (int first : secure->firstBytes())
                if (first >= 0)
                    known.push_back(first);
            return known;
        };
        const std::size_t wanted = failure == QLatin1String("refused") ? 1 : 2;
        QTRY_VERIFY_WITH_TIMEOUT(spoken().size() >= wanted, 15000);
        // Every attempt opened with a TLS record at the secure world's port;
        // the plain world of the same name was never tried.
        for (int first : spoken())
            QCOMPARE(first, kTlsHandshakeRecord);
        QVERIFY(secure->received().find("password") == std::string::npos);
        QCOMPARE(plain.connections(), 0);
        QCOMPARE(view->currentWorld(), world);
        const std::string retry =
            "%%% Retrying connection to 127.0.0.1 on port " + std::to_string(securePort) + ".";
        QVERIFY2(said(retry), output().c_str());

        // Stopping the series says so, and not that something was
        // disconnected.
        view->OnDisconnect();
        QVERIFY(said("%%% Retrying stopped."));
        QVERIFY(output().find("Disconnected from server") == std::string::npos);
        QCOMPARE(view->currentWorld(), nullptr);
    }

    void aSeriesThatStartedSecureStaysSecureWhenTheSettingChanges() {
        FirstByteServer secure(FirstByteServer::Mode::Reset);
        CWorld* world = host->addWorld("Dune", "127.0.0.1", secure.serverPort());
        world->m_settings.tls = true;
        world->m_connectText = "connect name password";
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(!host->delays.empty(), 10000);
        // Turned off in the world list while the attempts run.
        world->m_settings.tls = false;
        const std::size_t before = secure.firstBytes().size();
        // Two later attempts that have said something: each said it in TLS.
        const auto later = [&] {
            std::vector<int> known;
            const std::vector<int> all = secure.firstBytes();
            for (std::size_t i = before; i < all.size(); ++i)
                if (all[i] >= 0)
                    known.push_back(all[i]);
            return known;
        };
        QTRY_VERIFY_WITH_TIMEOUT(later().size() >= 2, 15000);
        for (int first : later())
            QCOMPARE(first, kTlsHandshakeRecord);
        QVERIFY(secure.received().find("password") == std::string::npos);
        view->OnDisconnect();
    }

    void aWorldWhoseTlsSettingIsUnknownAsksBeforeGoingOutInClear() {
        FirstByteServer plain(FirstByteServer::Mode::PlainText);
        CWorld* world = host->addWorld("Dune", "127.0.0.1", plain.serverPort());
        world->m_settings.tlsUnknown = true;
        // Declined: nothing is tried.
        host->fakeUi.answers = {false};
        view->ConnectTo(world);
        QCOMPARE(host->fakeUi.questions.size(), std::size_t(1));
        QVERIFY(host->fakeUi.questions[0].find("Connect without encryption?") !=
                std::string::npos);
        QCOMPARE(view->currentWorld(), nullptr);
        QTest::qWait(100);
        QCOMPARE(plain.connections(), 0);
        QVERIFY(said("%%% Not connected: whether this world uses a secure connection could not "
                     "be read from its settings."));
        // Agreed: it connects, and the answer stands for the next time.
        host->fakeUi.answers = {true};
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 10000);
        QCOMPARE(plain.connections(), 1);
        QVERIFY(!world->m_settings.tlsUnknown);
        QVERIFY(!world->m_settings.tls);
        view->OnDisconnect();
        view->ConnectTo(world);
        QCOMPARE(host->fakeUi.questions.size(), std::size_t(2));
        view->OnDisconnect();
    }

    void hostNamesReachTheNetworkInOneForm() {
        QCOMPARE(CMudSocket::NetworkHost("mud.example"), QStringLiteral("mud.example"));
        QCOMPARE(CMudSocket::NetworkHost("b\xC3\xBC" "cher.example"),
                 QStringLiteral("xn--bcher-kva.example"));
        // A Windows-1252 name of an old world list is the same host.
        QCOMPARE(CMudSocket::NetworkHost("b\xFC" "cher.example"),
                 QStringLiteral("xn--bcher-kva.example"));
        QCOMPARE(CMudSocket::NetworkHost("127.0.0.1"), QStringLiteral("127.0.0.1"));
    }
};

TARN_WIDGET_TEST(RetrySeriesTest)
#include "RetrySeriesTest.moc"
