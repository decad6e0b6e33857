#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "shell/ServerInfoDlg.h"

#include <QListWidget>

// What a plain server says about itself (MSSP), and the hint toward its
// secure port.
class ServerInfoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    std::string output() const { return OutputText(*view->output()); }
    // Wraps the variables between fixed opening and closing byte sequences.
    static std::string mssp(const std::string& variables) {
        return std::string("\xff\xfa\x46") + variables + "\xff\xf0";
    }
    // A name and its value, each behind its own marker byte; a second value of the same name is
    // added with the value marker alone, as with PORT below.
    static std::string var(const std::string& name, const std::string& value) {
        return "\x01" + name + "\x02" + value;
    }
    // The window's own line wraps between words at the output's 80
    // columns, whatever the wrap settings for server text.
    static constexpr const char* kHint =
        "%%% This server also offers a secure connection on port 6790: tick \"Secure\n"
        "connection\" in the world's settings and set the port to use it.\n";

    // The variables go out only after the client's answer has been seen in received(). Waiting for
    // "Welcome", which follows them, makes sure they were read before the test checks anything.
    void connectAndOffer(CWorld* world, const std::string& variables) {
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(server->clientCount() >= 1, 5000);
        server->send("\xff\xfb\x46");
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("\xff\xfd\x46") != std::string::npos,
                                 5000);
        server->send(mssp(variables) + "Welcome\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("Welcome") != std::string::npos, 5000);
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

    void aTlsPortIsPointedOutOncePerWorldAndNeverUsedByItself() {
        CWorld* world = host->addWorld("Dune", "127.0.0.1", server->serverPort());
        connectAndOffer(world, var("NAME", "Dune") + var("TLS", "6790") + var("PORT", "6789") +
                                   "\x02"
                                   "4000");
        // The hint appears exactly once, and neither the TLS setting nor the port is changed by
        // it.
        QCOMPARE(Count(output(), kHint), 1);
        QVERIFY(!world->m_settings.tls);
        QCOMPARE(world->m_port, server->serverPort());

        std::string info;
        for (const std::string& line : view->ServerInfoLines())
            info += line + "\n";
        // The two PORT values are shown joined by a comma, in the order they were sent.
        QCOMPARE(info, std::string("Connection: plain, not encrypted\n"
                                   "What the server says about itself\n"
                                   "    NAME: Dune\n    TLS: 6790\n    PORT: 6789, 4000\n"));

        // Connected again, the same server says it again; the window does not.
        view->OnDisconnect();
        // Reconnecting to the same world with the TLS variable again adds no second hint.
        connectAndOffer(world, var("TLS", "6790"));
        QCOMPARE(Count(output(), kHint), 1);
    }

    void noHintWithoutAPort() {
        CWorld* world = host->addWorld("Dune", "127.0.0.1", server->serverPort());
        // SSL with the value 1 names no port, so no hint appears, but it is still listed as the
        // last info line.
        connectAndOffer(world, var("NAME", "Dune") + var("SSL", "1"));
        QVERIFY(output().find("also offers a secure connection") == std::string::npos);
        QCOMPARE(view->ServerInfoLines().back(), std::string("    SSL: 1"));
    }

    // The first row is current when the dialog opens; Copy still takes all.
    void copyTakesTheWholeList() {
        CServerInfoDlg dialog(view.get(), QStringLiteral("Dune"),
                              {"Connection: plain, not encrypted", "NAME: Dune", "PLAYERS: 3"});
        // The first row starts out selected, yet CopyText gives every row, each one ending in a
        // newline.
        QVERIFY(dialog.list()->item(0)->isSelected());
        QCOMPARE(dialog.CopyText(),
                 QStringLiteral("Connection: plain, not encrypted\nNAME: Dune\nPLAYERS: 3\n"));
    }
};

TARN_WIDGET_TEST(ServerInfoTest)
#include "ServerInfoTest.moc"
