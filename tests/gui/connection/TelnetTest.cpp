#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "shell/WorldFileCommands.h"

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

// A world window against a scripted server on 127.0.0.1 that speaks telnet.
class TelnetTest : public QObject {
    Q_OBJECT

    static constexpr char IAC = '\xff', WILL = '\xfb', WONT = '\xfc', DO = '\xfd', SB = '\xfa',
                          SE = '\xf0', GA = '\xf9';

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    std::string output() const { return OutputText(*view->output()); }
    void connectView(const std::string& connectText = {}) {
        CWorld* world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        world->m_connectText = connectText;
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    static std::string cmd(char verb, char option) { return {IAC, verb, option}; }
    static std::string deflate(const std::string& plain) {
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 6);
        out.resize(size);
        return out;
    }
    bool serverGot(const std::string& bytes) {
        return server->received().find(bytes) != std::string::npos;
    }
    void type(const char* text) {
        QTest::keyClicks(view->input(), QString::fromLatin1(text));
        QTest::keyClick(view->input(), Qt::Key_Return);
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

    void passwordIsHiddenUnloggedAndForgotten() {
        QTemporaryDir dir;
        const QString log = dir.filePath("session.log");
        WorldFileDialogs dialogs;
        dialogs.chooseLogFile = [log](QWidget*) { return log; };
        view->setFileDialogs(dialogs);
        view->OnLogging();
        QVERIFY(view->IsLogging());
        host->s.m_localEcho = 1;
        host->doc.m_stackingEnabled = 1;
        host->doc.m_stackingChar = ";";
        connectView();

        server->send("Password: " + cmd(WILL, 1));
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(cmd(DO, 1)), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsInputHidden(), 5000);
        QCOMPARE(view->input()->echoMode(), QLineEdit::Password);
        type("s3cr;et");
        // Sent as typed, in CR LF: no stacking split, no echo.
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("s3cr;et\r\n"), 5000);
        QVERIFY(view->input()->history().isEmpty());

        server->send(cmd(WONT, 1) + "\r\nWelcome!\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsInputHidden(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(std::string{IAC, '\xfe', 1}), 5000);
        type("look");
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("look\r\n"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(output().find("look\n") != std::string::npos, 5000);
        QCOMPARE(view->input()->history(), QStringList{QStringLiteral("look")});

        // Hidden again, then the server goes: the input shows again.
        server->send(cmd(WILL, 1));
        QTRY_VERIFY_WITH_TIMEOUT(view->IsInputHidden(), 5000);
        server->closeClient();
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsInputHidden(), 5000);

        view->FlushLog();
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const std::string logged = f.readAll().toStdString();
        QVERIFY(logged.find("Welcome!") != std::string::npos);
        QVERIFY(logged.find("look") != std::string::npos);
        QVERIFY(logged.find("s3cr") == std::string::npos);
        QVERIFY(logged.find('\xff') == std::string::npos);
        QVERIFY(output().find("s3cr") == std::string::npos);
    }

    void windowSizeIsToldAndToldAgainOnResize() {
        host->s.m_wrapToScreen = 1;
        // As the Screen Wrap command does: wrapped at the window, the text
        // needs no sideways scroll bar.
        view->output()->UpdateTextWidth();
        connectView();
        const int columns = view->output()->viewport()->width() / view->output()->CharWidth();
        const int rows = view->output()->VisibleRows();
        server->send(cmd(DO, 31));
        const std::string first = cmd(WILL, 31) + std::string{IAC, SB, 31, 0,
                                                              static_cast<char>(columns), 0,
                                                              static_cast<char>(rows), IAC, SE};
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(first), 5000);

        view->resize(640, 300);
        const int fewer = view->output()->VisibleRows();
        QVERIFY(fewer < rows);
        const std::string second{IAC, SB, 31, 0, static_cast<char>(columns), 0,
                                 static_cast<char>(fewer), IAC, SE};
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(first + second), 5000);
        // The same size again sends nothing.
        view->resize(640, 300);
        QTest::qWait(50);
        QCOMPARE(server->received(), first + second);
    }

    void promptIsShownAtOnceAndTheNextTextStartsFresh() {
        connectView();
        server->send("<100hp> " + std::string{IAC, GA});
        QTRY_VERIFY_WITH_TIMEOUT(output().find("<100hp> ") != std::string::npos, 5000);
        server->send("A rat arrives.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("A rat arrives.") != std::string::npos, 5000);
        QVERIFY(output().find("<100hp> \nA rat arrives.\n") != std::string::npos);
    }

    void compressedTextReadsAsPlainAndDamageEndsTheLink() {
        auto* set = host->doc.FindTriggerSet("Default");
        set->Add(std::make_shared<CTrigger>("* tells you *", "reply %1"));
        connectView();
        server->send(cmd(WILL, 86));
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(cmd(DO, 86)), 5000);
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += "Line " + std::to_string(i) + " of the compressed text.\r\n";
        text += "Bob tells you hi\r\n";
        server->send(std::string{IAC, SB, 86, IAC, SE} + deflate(text) + "plain again\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("plain again") != std::string::npos, 5000);
        QVERIFY(output().find("Line 2999 of the compressed text.\nBob tells you hi\n") !=
                std::string::npos);
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("reply Bob\r\n"), 5000);

        server->send(std::string{IAC, SB, 86, IAC, SE} + "\x78\x9c\xff\xff\xff garbage");
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        const std::string out = output();
        QVERIFY(out.find("%%% The server's compressed text is damaged (") != std::string::npos);
        QVERIFY(out.find("garbage") == std::string::npos);
        QCOMPARE(Count(out, "%%% Disconnected from server."), 1);
    }

    void linesEndInCrLfAndIacIsDoubledOnceTelnetIsSpoken() {
        connectView("hero");
        // The connect text went out before the server said anything.
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("hero\n"), 5000);
        type("say \xff");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("hero\nsay \xff\n"), 5000);
        server->send(std::string{IAC, '\xf1'}); // NOP: the server speaks telnet
        QTest::qWait(50);
        type("say \xff");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(),
                                  std::string("hero\nsay \xff\nsay \xff\xff\r\n"), 5000);
    }

    void negotiationIsShownWhenAsked() {
        host->s.m_showTelnet = 1;
        connectView();
        server->send("Hello" + cmd(WILL, 1) + cmd(DO, 91));
        QTRY_VERIFY_WITH_TIMEOUT(output().find("%%% >> IAC WONT MXP") != std::string::npos, 5000);
        QVERIFY(output().find("Hello\n%%% << IAC WILL ECHO\n%%% >> IAC DO ECHO\n"
                              "%%% << IAC DO MXP\n%%% >> IAC WONT MXP\n") != std::string::npos);
        // Off again: nothing more is shown.
        host->s.m_showTelnet = 0;
        server->send(cmd(WONT, 1) + "done\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("done") != std::string::npos, 5000);
        QVERIFY(output().find("WONT ECHO") == std::string::npos);
    }
};

TARN_WIDGET_TEST(TelnetTest)
#include "TelnetTest.moc"
