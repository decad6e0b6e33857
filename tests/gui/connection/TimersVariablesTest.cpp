/*
 * Checks that a world window's timers fire only while connected and while the timers setting is
 * on, and that variables set in the variables window expand in typed commands. init adds a world
 * at the test server and a Default timer named beat whose command is the alias t, which sends
 * tick, so each firing reaches the server as 'tick\n'. Each slot gets a fresh host, server and
 * shown view, and connectView connects to the world made in init.
 */
#include "ModalHelper.h"
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/WorldTimers.h"
#include "editors/VariablesDlg.h"
#include "model/Timer.h"

#include <QListWidget>
#include <QPushButton>

// A world window's timers and variables against a server on 127.0.0.1.
class TimersVariablesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;
    // Made in init and held by host, so it is valid only until cleanup resets host.
    CWorld* world = nullptr;

    std::string output() const { return OutputText(*view->output()); }
    void connectView() {
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    // Restarts one byte after each match, so overlapping matches are counted too.
    static int count(const std::string& text, const std::string& piece) {
        int n = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    void type(const QString& command) {
        QTest::keyClicks(view->input(), command);
        QTest::keyClick(view->input(), Qt::Key_Return);
    }

private slots:
    void init() {
        host = std::make_unique<TestHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        // A timer of a tenth and a half, through the alias "t".
        host->doc.FindAliasSet("Default")->Add(std::make_unique<CAlias>("t", "tick"));
        host->doc.FindTimerSet("Default")->Add(std::make_unique<CTimer>("beat", 2, true, "t"));
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    void cleanup() {
        view.reset();
        server.reset();
        host.reset();
    }

    void timersSendOnlyWhileConnected() {
        // After 300 ms unconnected, the timer must not be waiting, so nothing fires before a link
        // exists.
        QTest::qWait(300);
        QVERIFY(!view->timers()->isWaiting());
        connectView();
        QVERIFY(view->timers()->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(count(server->received(), "tick\n") >= 3, 5000);
        // A local disconnect stops the timer at once. After the server sees the link end, another
        // 500 ms must bring no new bytes.
        view->OnDisconnect();
        QVERIFY(!view->timers()->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(server->wasReset() || server->peerClosed(), 5000);
        const std::string sent = server->received();
        QTest::qWait(500);
        QCOMPARE(server->received(), sent);
    }

    void theTimersSwitchPausesAndResumes() {
        // With the switch off, a connection starts no timer; turning it back on takes effect
        // through ApplyTimersSetting.
        host->s.m_timers = 0;
        connectView();
        QVERIFY(!view->timers()->isWaiting());
        QTest::qWait(500);
        QCOMPARE(server->received(), std::string());
        host->s.m_timers = 1;
        view->ApplyTimersSetting();
        QTRY_VERIFY_WITH_TIMEOUT(count(server->received(), "tick\n") >= 1, 5000);
    }

    void aServerThatClosesStopsTheTimers() {
        connectView();
        QTRY_VERIFY_WITH_TIMEOUT(count(server->received(), "tick\n") >= 1, 5000);
        // A close from the server side must stop the timers just as a local disconnect does.
        server->closeClient();
        QTRY_VERIFY_WITH_TIMEOUT(!view->socket()->IsConnected(), 5000);
        QVERIFY(!view->timers()->isWaiting());
    }

    void aVariableFromTheWindowIsUsedInATypedCommand() {
        // The timer is cleared so no tick joins the exact byte comparisons below.
        host->doc.FindTimerSet("Default")->Clear();
        connectView();
        // Edits the world's own variables in place.
        CVariablesDlg dlg(nullptr, QStringLiteral("Loop"), world->m_settings.variables,
                          host->fakeUi);
        dlg.show();
        ModalScript script;
        // Fills a name and value into the window that Add opens; the list then shows them
        // separated by a tab.
        script.then(ModalScript::fill({QStringLiteral("target"), QStringLiteral("big orc")}));
        ModalScript::click(QStringLiteral("Add"))(&dlg);
        VERIFY_SCRIPT(script);
        QCOMPARE(dlg.list()->count(), 1);
        QCOMPARE(dlg.list()->item(0)->text(), QStringLiteral("target\tbig orc"));
        dlg.accept();

        type(QStringLiteral("kill @{v.target}"));
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("kill big orc\n"), 5000);
        // A variable without a value is sent as nothing and named once.
        type(QStringLiteral("say @{v.nobody}"));
        type(QStringLiteral("say @{v.nobody}!"));
        QTRY_COMPARE_WITH_TIMEOUT(server->received(),
                                  std::string("kill big orc\nsay \nsay !\n"), 5000);
        QCOMPARE(count(output(), "The variable nobody has no value"), 1);
    }
};

TARN_WIDGET_TEST(TimersVariablesTest)
#include "TimersVariablesTest.moc"
