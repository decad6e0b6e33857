/*
 * Drives a shown CMudView against a LoopbackServer over real sockets and checks both the bytes the
 * server receives and the text the window shows. init builds a fresh TestHost, server and view
 * before every test; cleanup destroys the view first, because the view was built on the host.
 * connectView adds a world for the server's port and waits for both ends to see the link. The
 * tests cover the connect text, escape sequences split across reads, triggers, aliases, stacking
 * and speedwalks, disconnects from either side, retries, pausing and host-name look-ups.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "model/Rules.h"
#include "model/Trigger.h"

#include <QSignalSpy>

// A world window against a server on 127.0.0.1 that the test starts.
class ConnectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    std::string output() const { return OutputText(*view->output()); }
    // Waits on both ends: the view may report connected before the server has accepted, and until
    // then server->client() is -1.
    void connectView(const std::string& connectText = {}) {
        CWorld* world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        world->m_connectText = connectText;
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }

private slots:
    void init() {
        host = std::make_unique<TestHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    void cleanup() {
        view.reset();
        server.reset();
        host.reset();
    }

    void numericHostConnectsWithoutLookUpAndSendsTheConnectText() {
        // With local echo on, the connect text is echoed, its CR LF pairs showing as separate
        // lines.
        host->s.m_localEcho = 1;
        connectView("connect hero\r\nsecret");
        const std::string port = std::to_string(server->serverPort());
        // A numeric address skips the look-up, so the first line is the Connecting line, not a DNS
        // one.
        QCOMPARE(output(), "%%% Connecting to 127.0.0.1 on port " + port + ".\n" +
                               "%%% Connected to 127.0.0.1 on port " + port + ".\n" +
                               "connect hero\nsecret\n");
        // The CR LF inside the connect text passes through unchanged, and a single line feed ends
        // the last line.
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("connect hero\r\nsecret\n"), 5000);
        QCOMPARE(view->GetWorldTitle(), std::string("Loop"));
    }

    void colouredTextReachesTheStore() {
        connectView();
        // Text after the last CR LF has no line end, so it stays an unfinished newest line.
        server->send("\x1b[1;31mred\x1b[0m plain\r\nnext");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("next") != std::string::npos, 5000);
        const OutputBuffer& store = view->output()->buffer();
        // The store keeps escape sequences as received; Line(1) is the older line and Line(0) the
        // newest.
        QCOMPARE(std::string(store.Line(1)), std::string("\x1b[1;31mred\x1b[0m plain"));
        QCOMPARE(std::string(store.Line(0)), std::string("next"));
        QVERIFY(!store.IsNewestLineComplete());
    }

    void escapeCutByAReadIsHeldBack() {
        connectView();
        // The read ends inside ESC [ 3, so only "a" may be shown and the partial sequence must
        // wait for the rest.
        server->send("a\x1b[3");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("a\n") != std::string::npos, 5000);
        QVERIFY(output().find('\x1b') == std::string::npos);
        server->send("1mb\n");
        // Completed by "1m", the sequence joins the same line as "a", giving the one line
        // "a\x1b[31mb".
        QTRY_COMPARE_WITH_TIMEOUT(std::string(view->output()->buffer().Line(0)),
                                  std::string("a\x1b[31mb"), 5000);
    }

    void triggerAnswerReachesTheServerAfterTheBlock() {
        auto* set = host->doc.FindTriggerSet("Default");
        QVERIFY(set);
        // %1 takes the text of the first wildcard: "Bob tells you hello" gives "reply Bob thanks".
        // The trigger with an empty answer must send nothing, as the server must receive exactly
        // one reply.
        set->Add(std::make_shared<CTrigger>("* tells you *", "reply %1 thanks"));
        set->Add(std::make_shared<CTrigger>("nothing here", ""));
        connectView();
        server->send("Bob tells you hello\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("reply Bob thanks\n"), 5000);
        // The echo of the answer comes after the block that caused it.
        const std::string out = output();
        QVERIFY(out.find("Bob tells you hello") < out.find("reply Bob thanks"));
    }

    void typedCommandIsSentWithOneLineFeed() {
        connectView();
        QTest::keyClicks(view->input(), "look");
        QTest::keyClick(view->input(), Qt::Key_Return);
        // The second Return on an empty input sends a bare line feed, so the server gets
        // "look\n\n".
        QTest::keyClick(view->input(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("look\n\n"), 5000);
    }

    void aliasesStackingAndSpeedwalksReachTheServerAsBytes() {
        auto* aliases = host->doc.FindAliasSet("Default");
        QVERIFY(aliases);
        aliases->Add(std::make_shared<CAlias>("k", "kill"));
        host->doc.m_speedWalkEnabled = 1;
        host->doc.m_speedWalkPrefix = "#";
        host->doc.m_stackingEnabled = 1;
        host->doc.m_stackingChar = ";";
        host->s.m_localEcho = 1;
        connectView();
        // ";" splits the line into two commands, and the alias turns "k orc" into "kill orc".
        QTest::keyClicks(view->input(), "k orc;look");
        QTest::keyClick(view->input(), Qt::Key_Return);
        // The expected bytes show "#2nu" walking North twice, then Up.
        QTest::keyClicks(view->input(), "#2nu");
        QTest::keyClick(view->input(), Qt::Key_Return);
        // A speedwalk ends with its own line feed, so an empty line follows.
        const std::string typed = "kill orc\nlook\nNorth\nNorth\nUp\n\n";
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), typed, 5000);
        // A trigger answer goes through the same pipeline.
        host->doc.FindTriggerSet("Default")->Add(std::make_shared<CTrigger>("* attacks you", "k %1"));
        server->send("goblin attacks you\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), typed + "kill goblin\n", 5000);
        QVERIFY(output().find("kill goblin") != std::string::npos);
    }

    void disconnectResetsTheLinkAndShowsTheClosedLineOnce() {
        connectView();
        view->OnDisconnect();
        QCOMPARE(Count(output(), "%%% Disconnected from server."), 1);
        QVERIFY(!view->currentWorld());
        QCOMPARE(view->GetWorldTitle(), std::string("Not Connected"));
        // The server sees a reset rather than an orderly close when the player disconnects.
        QTRY_VERIFY_WITH_TIMEOUT(server->wasReset(), 5000);
        // A short wait lets late socket events run; the count must still be one.
        QTest::qWait(50);
        QCOMPARE(Count(output(), "%%% Disconnected from server."), 1);
    }

    void serverCloseShowsTheClosedLineOnceAfterItsLastWords_data() {
        QTest::addColumn<int>("localEcho");
        QTest::newRow("echo off") << 0;
        QTest::newRow("echo on") << 1;
    }
    void serverCloseShowsTheClosedLineOnceAfterItsLastWords() {
        QFETCH(int, localEcho);
        host->s.m_localEcho = localEcho;
        connectView();
        // No line feed follows, so the prompt is unfinished when the close arrives.
        server->send("Bye, prompt> ");
        server->closeClient();
        QTRY_COMPARE_WITH_TIMEOUT(Count(output(), "%%% Disconnected from server."), 1, 5000);
        // The unfinished prompt is ended first, whatever the echo setting,
        // so the status line has its own row.
        QVERIFY(output().find("Bye, prompt> \n%%% Disconnected from server.\n") != std::string::npos);
        QVERIFY(!view->currentWorld());
        QTest::qWait(50);
        QCOMPARE(Count(output(), "%%% Disconnected from server."), 1);
    }

    void refusedPortRetriesWithGrowingWaits() {
        // A port that was listening a moment ago and no longer is.
        quint16 port = 0;
        {
            // The server goes at the end of this block, leaving a port that was free a moment ago
            // and is expected to refuse connections.
            LoopbackServer gone;
            port = gone.serverPort();
        }
        CWorld* world = host->addWorld("Nowhere", "127.0.0.1", port);
        view->ConnectTo(world);
        // Retry delays are zero, so attempts come quickly; three recorded failures are enough to
        // check the counts.
        QTRY_VERIFY_WITH_TIMEOUT(host->delays.size() >= 3, 5000);
        view->OnDisconnect();
        const std::string out = output();
        const std::string p = std::to_string(port);
        // The error first; a link that never opened is not reported as
        // disconnected, not even when the player stops the series: that
        // says only that the retrying stopped.
        const std::string attempt = "%%% Error Connecting: Connection refused\n"
                                    "%%% Retrying connection to 127.0.0.1 on port " + p + ".\n";
        // (Attempts without a wait soon fill the store: its start may be gone.)
        QVERIFY(out.find(attempt + attempt) != std::string::npos);
        QCOMPARE(Count(out, "%%% Disconnected from server."), 0);
        QVERIFY(out.ends_with(attempt + "%%% Retrying stopped.\n"));
        // Each retry asks for its delay with the number of failed attempts so far: 1, 2, 3 in
        // turn.
        QCOMPARE(host->delays[0], 1);
        QCOMPARE(host->delays[1], 2);
        QCOMPARE(host->delays[2], 3);
        QVERIFY(!view->currentWorld());
        // Disconnecting ends the series.
        const std::size_t attempts = host->delays.size();
        // No further retryDelay call during the wait shows the series has stopped.
        QTest::qWait(100);
        QCOMPARE(host->delays.size(), attempts);
    }

    void pauseHoldsTextBackAndResumingDeliversIt() {
        connectView();
        // SetPause gives false when pausing here and true when resuming, matching the pause state
        // before each call.
        QVERIFY(!view->SetPause(true));
        server->send("held line\r\n");
        // A fixed wait, since the check is that something does not appear.
        QTest::qWait(150);
        QVERIFY(output().find("held line") == std::string::npos);
        QVERIFY(view->SetPause(false));
        QTRY_VERIFY_WITH_TIMEOUT(output().find("held line") != std::string::npos, 5000);
    }

    void hostNameIsLookedUpThenConnectedByAddress() {
        host->names["mud.test"] = "127.0.0.1";
        CWorld* world = host->addWorld("Named", "mud.test", server->serverPort());
        view->ConnectTo(world);
        // Only the look-up line so far: TestHost answers on a later event-loop turn.
        QCOMPARE(output(), std::string("%%% Performing Asynch DNS lookup on mud.test\n"));
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        const std::string port = std::to_string(server->serverPort());
        // The Connecting line names the resolved address and has no full stop; the Connected line
        // names the host as the world gives it.
        QCOMPARE(output(), "%%% Performing Asynch DNS lookup on mud.test\n"
                           "%%% Connecting to 127.0.0.1 on port " + port + "\n" +
                           "%%% Connected to mud.test on port " + port + ".\n");
    }

    void zeroLeadingHostGoesThroughTheLookUp() {
        // This dotted address is not taken as numeric, so it goes through lookupHost, which
        // records it at once; disconnecting then ends the attempt before the queued answer.
        CWorld* world = host->addWorld("Zero", "0.0.0.1", 4000);
        view->ConnectTo(world);
        QCOMPARE(host->lookups, std::vector<std::string>{"0.0.0.1"});
        view->OnDisconnect();
    }

    void unknownHostNameFailsTheLookUpWithoutRetry() {
        CWorld* world = host->addWorld("Bad", "no-such-host.test", 4000);
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        QCOMPARE(output(), std::string("%%% Performing Asynch DNS lookup on no-such-host.test\n"
                                       "%%% Error 11001 - Host not found -in DNS lookup of "
                                       "no-such-host.test.\n"));
        // No retryDelay call: a failed look-up is not retried.
        QVERIFY(host->delays.empty());
    }

    void worldGoneFromTheListEndsTheAttemptsQuietly() {
        quint16 port = 0;
        {
            LoopbackServer gone;
            port = gone.serverPort();
        }
        // Through the look-up, so that the list changes before any attempt.
        host->names["gone.test"] = "127.0.0.1";
        CWorld* world = host->addWorld("Nowhere", "gone.test", port);
        view->ConnectTo(world);
        // Cleared before the queued look-up answer runs, so the world is already gone when the
        // first connection is refused.
        host->doc.m_worlds.clear(); // deleted in the world list meanwhile
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        const std::string p = std::to_string(port);
        QCOMPARE(output(), "%%% Performing Asynch DNS lookup on gone.test\n"
                           "%%% Connecting to 127.0.0.1 on port " + p + "\n" +
                               "%%% Error Connecting: Connection refused\n");
        // The refused attempt ends there: no retry, no Retrying or Disconnected line, and no
        // socket left behind.
        QVERIFY(host->delays.empty());
        QVERIFY(!view->socket()->HasSocket());
    }

    void lateLookUpAnswerAfterDisconnectIsIgnored() {
        host->names["mud.test"] = "127.0.0.1";
        CWorld* world = host->addWorld("Named", "mud.test", server->serverPort());
        view->ConnectTo(world);
        // Disconnecting before the queued answer runs; that answer must then start no connection,
        // and the closed line appears once.
        view->OnDisconnect();
        QTest::qWait(50);
        QCOMPARE(server->clientCount(), 0);
        QVERIFY(output().find("Connecting to") == std::string::npos);
        QCOMPARE(Count(output(), "%%% Disconnected from server."), 1);
    }
};

TARN_WIDGET_TEST(ConnectionTest)
#include "ConnectionTest.moc"
