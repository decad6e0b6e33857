#include "TlsTestServer.h"
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/CStatusLineWnd.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace {

// The player's answers, and what the player was asked.
class SecureHost : public TestHost {
public:
    // Records the question and runs onQuestion before an answer is picked, so a test can change
    // the world while the question is up; once the queue is empty every further question gets
    // Cancel.
    CertificateChoice judgeCertificate(QWidget*, const CertificateQuestion& q) override {
        questions.push_back(q);
        if (onQuestion)
            onQuestion();
        if (answers.empty())
            return CertificateChoice::Cancel;
        // Each answer is used once, in order: with answers {AlwaysTrust}, the first question gets
        // AlwaysTrust and a second one falls through to Cancel.
        const CertificateChoice a = answers.front();
        answers.pop_front();
        return a;
    }
    // 20000 ms unless a test sets handshakeMs, as the stalled-handshake test does with 300.
    int tlsHandshakeTimeoutMs() override { return handshakeMs; }

    std::deque<CertificateChoice> answers;
    // Kept whole, so tests can read the heading, problems, details and changed flag after the
    // answer was given.
    std::vector<CertificateQuestion> questions;
    // What the player does meanwhile, while the question is up.
    std::function<void()> onQuestion;
    int handshakeMs = 20000;
};

// Puts a newline after every line, the last included: {"a", "b"} gives "a\nb\n", so a phrase can
// be searched across the whole server-info list.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

} // namespace

// A world window against TLS servers on 127.0.0.1 with certificates made for
// the test.
class SecureConnectionTest : public QObject {
    Q_OBJECT

    QTemporaryDir certs;
    std::unique_ptr<SecureHost> host;
    std::unique_ptr<CMudView> view;
    TlsTestServer server;
    // The port of the last server started by serve, which secureWorld reads; tests with a
    // LoopbackServer set it themselves before building the world.
    quint16 port = 0;

    std::string output() const { return OutputText(*view->output()); }
    // Whether the output says this, however its lines were wrapped.
    bool said(const std::string& text) const {
        // Removes spaces and newlines from both sides before searching, so "on port" still matches
        // when the output wrapped it as "on\nport".
        const auto squeeze = [](std::string s) {
            std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
            return s;
        };
        return squeeze(output()).find(squeeze(text)) != std::string::npos;
    }
    QString cert(const char* name) const { return certs.filePath(QString::fromLatin1(name)); }
    static std::string fingerprintOf(const QString& pem) { return TlsTestServer::fingerprint(pem); }
    // Starts the shared server with the named certificate from the temporary directory; port
    // changes only when the start succeeds.
    bool serve(const char* name, const QStringList& extra = {}) {
        if (!server.start(certs.path(), QString::fromLatin1(name), extra))
            return false;
        port = server.port();
        return true;
    }
    // Tests count connections from 1: received(1) is the first attempt, and received(2) the
    // attempt made after a certificate answer.
    QByteArray received(int connection) const { return server.received(connection); }
    // Always named Dune and pointed at the current port, so serve, or setting port by hand, must
    // come first.
    CWorld* secureWorld(const std::string& connectText = {}) {
        CWorld* world = host->addWorld("Dune", "127.0.0.1", port);
        world->m_settings.tls = true;
        world->m_connectText = connectText;
        return world;
    }
    // The first CStatusLineWnd found among the view's children.
    CStatusLineWnd* statusLine() const { return view->findChild<CStatusLineWnd*>(); }
    // Types into the input field and presses Return, so the line goes out the way a player's
    // would.
    void type(const char* text) {
        QTest::keyClicks(view->input(), QString::fromLatin1(text));
        QTest::keyClick(view->input(), Qt::Key_Return);
    }

private slots:
    // Runs once, before every test, so all tests share one set of certificates and one trusted
    // authority.
    void initTestCase() {
        QVERIFY(certs.isValid());
        QVERIFY(TlsTestServer::makeCertificates(certs.path()));
        TlsTestServer::trustAuthority(cert("ca.pem"));
    }
    void init() {
        host = std::make_unique<SecureHost>();
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    // The view is reset before the host it was built on; the server stops last.
    void cleanup() {
        view.reset();
        host.reset();
        server.stop();
    }

    void aCertificateTheAuthoritiesVouchForConnectsWithoutAQuestion() {
        QVERIFY(serve("good"));
        view->ConnectTo(secureWorld("hello there"));
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QVERIFY(host->questions.empty());
        const std::string out = output();
        // QVERIFY2 prints the whole output if the line is missing.
        QVERIFY2(out.find("%%% Secure connection: TLS 1.") != std::string::npos, out.c_str());
        QVERIFY(out.find("one you chose to trust") == std::string::npos);
        // The connect text travels inside TLS, and the answer comes back.
        QTRY_VERIFY_WITH_TIMEOUT(received(1).contains("hello there\n"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(output().find("got: hello there") != std::string::npos, 10000);
        // The lock and the word for a reader, while the link is up.
        QVERIFY(statusLine()->IsSecure());
        QVERIFY(
            statusLine()->accessibleName().startsWith(QStringLiteral("Secure connection, TLS 1.")));
        // The server-info lines name both the TLS version and the issuer of the certificate.
        const std::string info = Joined(view->ServerInfoLines());
        QVERIFY2(info.find("Connection: secure, TLS 1.") != std::string::npos, info.c_str());
        QVERIFY(info.find("issued by CN=Tarn32 Test Authority") != std::string::npos);

        // The secure state and the lock clear at once on disconnect, with no wait.
        view->OnDisconnect();
        QVERIFY(!view->IsSecure());
        QVERIFY(!statusLine()->IsSecure());
    }

    void aSelfSignedCertificateIsJudgedByThePlayer_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(CertificateChoice::Cancel);
        QTest::newRow("Connect This Time") << int(CertificateChoice::ConnectOnce);
        QTest::newRow("Always Trust") << int(CertificateChoice::AlwaysTrust);
    }
    void aSelfSignedCertificateIsJudgedByThePlayer() {
        QFETCH(int, answer);
        // The column holds an int, so the choice is cast back to CertificateChoice.
        const auto choice = static_cast<CertificateChoice>(answer);
        QVERIFY(serve("self"));
        CWorld* world = secureWorld("my name");
        host->answers = {choice};
        view->ConnectTo(world);
        // Waits for the question itself, since it comes only after the handshake has been judged.
        QTRY_COMPARE_WITH_TIMEOUT(host->questions.size(), std::size_t(1), 20000);

        const CertificateQuestion& q = host->questions[0];
        QCOMPARE(q.alwaysButton, std::string("Always Trust for Dune"));
        QVERIFY(!q.problems.empty());
        QVERIFY(q.problems[0].find("signed by itself") != std::string::npos);
        const std::string sha = fingerprintOf(cert("self.pem"));
        // In a question about an unknown certificate, details[0] holds the subject and details[4]
        // the fingerprint.
        QCOMPARE(q.details[4].second, sha);
        QCOMPARE(q.details[0].second, std::string("CN=localhost, O=Tarn32 test self"));
        // The question comes once the first attempt is over; nothing of the
        // player's reached the server in it.
        QVERIFY(received(1).isEmpty());

        // Cancel ends the test here: no retry is queued and nothing is stored as trusted.
        if (choice == CertificateChoice::Cancel) {
            QTRY_VERIFY_WITH_TIMEOUT(
                output().find("%%% Not connected: the server's certificate was not accepted.") !=
                    std::string::npos,
                10000);
            QCOMPARE(view->currentWorld(), nullptr);
            QVERIFY(!view->socket()->IsConnected());
            // Refusing is not a failure to retry.
            QVERIFY(host->delays.empty());
            QVERIFY(world->m_settings.trustedCertificate.empty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QVERIFY(output().find("one you chose to trust") != std::string::npos);
        // The connect text arrives on the second connection, because the first one ended before
        // the question was asked.
        QTRY_VERIFY_WITH_TIMEOUT(received(2).contains("my name\n"), 10000);
        // The attempt after the answer goes where the first went: it is
        // announced once.
        QCOMPARE(Count(output(), "%%% Connecting to 127.0.0.1 on port"), 1);
        // Trust is stored by host and port, and only for AlwaysTrust; only that choice marks the
        // document modified.
        QCOMPARE(world->m_settings.TrustFor("127.0.0.1", port),
                 choice == CertificateChoice::AlwaysTrust ? sha : std::string());
        QCOMPARE(host->doc.IsModified(), choice == CertificateChoice::AlwaysTrust);

        // Once is once; always is always.
        view->OnDisconnect();
        view->ConnectTo(world);
        // Reconnecting with AlwaysTrust needs no question; ConnectOnce asks a second time, and
        // that question finds the queue empty and gets Cancel.
        if (choice == CertificateChoice::AlwaysTrust) {
            QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
            QCOMPARE(host->questions.size(), std::size_t(1));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(host->questions.size(), std::size_t(2), 20000);
        }
    }

    void aChangedCertificateIsNeverAcceptedSilently_data() {
        QTest::addColumn<QString>("now");
        QTest::newRow("another self-signed one") << QStringLiteral("self2");
        QTest::newRow("one the authorities vouch for") << QStringLiteral("good");
    }
    // The stored fingerprint is self.pem's, while the server presents self2 or good, so the
    // question is flagged changed. In this kind of question details[0] is the fingerprint now
    // presented and details[1] the trusted one.
    void aChangedCertificateIsNeverAcceptedSilently() {
        QFETCH(QString, now);
        QVERIFY(serve(now.toLatin1().constData()));
        CWorld* world = secureWorld("my name");
        const std::string trusted = fingerprintOf(cert("self.pem"));
        world->m_settings.Trust(trusted, world->m_host, world->m_port);
        view->ConnectTo(world);
        // No answer is queued, so the question gets Cancel.
        QTRY_COMPARE_WITH_TIMEOUT(host->questions.size(), std::size_t(1), 20000);
        const CertificateQuestion& q = host->questions[0];
        QVERIFY(q.heading.find("is not the one you chose to trust") != std::string::npos);
        QVERIFY(q.changed);
        QCOMPARE(q.details[1].first, std::string("Trusted fingerprint"));
        QCOMPARE(q.details[1].second, trusted);
        QCOMPARE(q.details[0].second, fingerprintOf(cert((now + ".pem").toLatin1().constData())));
        // The window's line says why nothing connected.
        QTRY_VERIFY_WITH_TIMEOUT(said("%%% Not connected: the server's certificate had changed"),
                                 10000);
        QVERIFY(!view->socket()->IsConnected());
        // Refusing a changed certificate leaves the stored trust as it was.
        QCOMPARE(world->m_settings.TrustFor(world->m_host, world->m_port), trusted);
        // Nothing was sent: not the connect text, not a line.
        QVERIFY(!received(1).contains("my name"));
    }

    // Two servers share one certificate; onQuestion moves the world's port to the second while the
    // question is up. The ConnectOnce attempt follows the world to the moved server, which
    // receives the connect text, while the original server's second connection gets none of it.
    void connectThisTimeGoesWhereTheWorldPointsNow() {
        QVERIFY(serve("self"));
        TlsTestServer moved;
        QVERIFY(moved.start(certs.path(), QStringLiteral("self")));
        CWorld* world = secureWorld("my name");
        // The world is pointed elsewhere while the question is up.
        host->onQuestion = [&] { world->m_port = moved.port(); };
        host->answers = {CertificateChoice::ConnectOnce};
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(moved.received(1).contains("my name\n"), 10000);
        QVERIFY(!received(2).contains("my name"));
        QVERIFY(said("%%% Connecting to 127.0.0.1 on port " + std::to_string(moved.port()) + "."));
        QVERIFY(said("%%% Connected to 127.0.0.1 on port " + std::to_string(moved.port()) + "."));
    }

    // The AlwaysTrust answer is stored for the first port only, so a server on a new port is met
    // as unknown rather than as changed.
    void trustBelongsToTheAddress() {
        QVERIFY(serve("self"));
        CWorld* world = secureWorld();
        host->answers = {CertificateChoice::AlwaysTrust};
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        view->OnDisconnect();

        // The world now points at another server of the same certificate's
        // kind: that is a first meeting, not a changed certificate.
        const quint16 first = port;
        QVERIFY(serve("self2"));
        QVERIFY(port != first);
        world->m_port = port;
        view->ConnectTo(world);
        // Only one answer was queued, so this second question gets Cancel, and the output then
        // says the certificate was not accepted.
        QTRY_COMPARE_WITH_TIMEOUT(host->questions.size(), std::size_t(2), 20000);
        QVERIFY(!host->questions[1].changed);
        QVERIFY(host->questions[1].heading.find("port " + std::to_string(port)) !=
                std::string::npos);
        QTRY_VERIFY_WITH_TIMEOUT(output().find("certificate was not accepted") != std::string::npos,
                                 10000);
    }

    void anAuthorityOrThePlayerVouches() {
        QVERIFY(serve("good"));
        view->ConnectTo(secureWorld());
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QVERIFY2(said("; the certificate is vouched for by an authority this system trusts."),
                 output().c_str());
        view->OnDisconnect();

        // A certificate the player trusted that has since expired is named so.
        QVERIFY(serve("expired"));
        CWorld* world = secureWorld();
        world->m_settings.Trust(fingerprintOf(cert("expired.pem")), world->m_host, world->m_port);
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QVERIFY2(said("one you chose to trust, and it expired on 2020-01-02 00:00 UTC."),
                 output().c_str());
    }

    void alwaysTrustOnAOneOffSecureLinkOffersTls_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("turned on") << true;
        QTest::newRow("left plain") << false;
    }
    // ConnectTo(world, true) makes one secure attempt for a world whose setting is plain. An
    // AlwaysTrust answer then asks, through fakeUi, whether to turn TLS on for the world; that
    // answer decides the setting, while the trust is stored either way.
    void alwaysTrustOnAOneOffSecureLinkOffersTls() {
        QFETCH(bool, accept);
        QVERIFY(serve("self"));
        CWorld* world = host->addWorld("Dune", "127.0.0.1", port);
        host->answers = {CertificateChoice::AlwaysTrust};
        host->fakeUi.answers = {accept};
        view->ConnectTo(world, /*secure=*/true);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QCOMPARE(host->fakeUi.questions.size(), std::size_t(1));
        QVERIFY(host->fakeUi.questions[0].find("Use a secure connection (TLS) for Dune") !=
                std::string::npos);
        QCOMPARE(world->m_settings.tls, accept);
        QVERIFY(!world->m_settings.TrustFor("127.0.0.1", port).empty());
        // A world that is secure already is not asked.
        view->OnDisconnect();
        // Forgetting the trust brings the certificate question back; with tls already on, no TLS
        // question follows, so fakeUi's count stays at 1.
        world->m_settings.ForgetTrust();
        world->m_settings.tls = true;
        host->answers = {CertificateChoice::AlwaysTrust};
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        QCOMPARE(host->fakeUi.questions.size(), std::size_t(1));
    }

    void problemsAreSaidInPlainWords_data() {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("problem");
        QTest::newRow("expired") << QStringLiteral("expired")
                                 << QStringLiteral("It expired on 2020-01-02 00:00 UTC.");
        QTest::newRow("another host's")
            << QStringLiteral("wronghost")
            << QStringLiteral("It is made out for elsewhere.example, not for 127.0.0.1.");
    }
    void problemsAreSaidInPlainWords() {
        QFETCH(QString, certificate);
        QFETCH(QString, problem);
        QVERIFY(serve(certificate.toLatin1().constData()));
        view->ConnectTo(secureWorld());
        QTRY_COMPARE_WITH_TIMEOUT(host->questions.size(), std::size_t(1), 20000);
        const auto& problems = host->questions[0].problems;
        // Each certificate here has exactly one problem, given as one sentence.
        QCOMPARE(problems.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(problems[0]), problem);
    }

    // A plain LoopbackServer sits on the port of a world set to TLS.
    void aPlainServerOnTheTlsPortIsNotRetried() {
        LoopbackServer plain;
        QVERIFY(plain.isListening());
        port = plain.serverPort();
        view->ConnectTo(secureWorld("secret connect text"));
        QTRY_COMPARE_WITH_TIMEOUT(plain.clientCount(), 1, 10000);
        // What arrives is a TLS handshake record, never text in the clear.
        QTRY_VERIFY_WITH_TIMEOUT(!plain.received().empty(), 10000);
        // The first byte is the TLS handshake record type, so the connect text could not have gone
        // out ahead of the handshake.
        QCOMPARE(static_cast<unsigned char>(plain.received()[0]), 0x16);
        plain.send("Welcome to a plain old game!\r\n");
        // Another attempt could only fail the same way: the first one tells
        // the player what to check, and the series ends there.
        QTRY_VERIFY_WITH_TIMEOUT(said("%%% Error Connecting: The server answered in plain text, "
                                      "not TLS: check the port, and whether the world should use "
                                      "a secure connection (TLS)"),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(view->currentWorld(), nullptr, 5000);
        // Gives a retry time to appear before the checks that none was queued and that no second
        // client came.
        QTest::qWait(200);
        QVERIFY(host->delays.empty());
        QCOMPARE(plain.clientCount(), 1);
        QVERIFY(output().find("Retrying") == std::string::npos);
        QVERIFY(output().find("Disconnected from server") == std::string::npos);
        QVERIFY(plain.received().find("secret connect text") == std::string::npos);
        QVERIFY(output().find("Welcome to a plain") == std::string::npos);
        QVERIFY(host->questions.empty());
    }

    void aStalledHandshakeEndsTheAttempt() {
        LoopbackServer silent;
        QVERIFY(silent.isListening());
        port = silent.serverPort();
        // A limit of 300 ms, which the message below gives as 1 second.
        host->handshakeMs = 300;
        view->ConnectTo(secureWorld());
        // The time named is the one set, not a fixed one.
        QTRY_VERIFY_WITH_TIMEOUT(
            said("%%% Error Connecting: The secure (TLS) handshake did not finish within 1 "
                 "second"),
            10000);
        // Unlike a plain-text answer, a stalled handshake queues a retry.
        QTRY_VERIFY_WITH_TIMEOUT(!host->delays.empty(), 10000);
        QVERIFY(!view->socket()->IsConnected());
        view->OnDisconnect();
    }

    void compressionAndPasswordModeWorkInsideTls() {
        // The extra argument is handed to the test server; the test then expects compression,
        // telnet and hidden input, all inside TLS.
        QVERIFY(serve("good", {QStringLiteral("--mccp2-password")}));
        view->ConnectTo(secureWorld());
        QTRY_VERIFY_WITH_TIMEOUT(output().find("Compressed and secure") != std::string::npos,
                                 20000);
        QVERIFY(view->IsSecure());
        QVERIFY(view->socket()->SpeaksTelnet());
        QTRY_VERIFY_WITH_TIMEOUT(view->IsInputHidden(), 10000);
        type("s3cret");
        // A typed line arrives ending in "\r\n", while the connect text in other tests arrives
        // ending in "\n".
        QTRY_VERIFY_WITH_TIMEOUT(received(1).contains("s3cret\r\n"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(output().find("got: s3cret") != std::string::npos, 10000);
    }
};

TARN_WIDGET_TEST(SecureConnectionTest)
#include "SecureConnectionTest.moc"
