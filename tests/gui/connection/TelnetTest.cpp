#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "shell/WorldFileCommands.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>

// An endless zlib stream of terminal-type requests, made a piece at a time,
// as a server that floods from inside compression sends it.
class RequestFlood {
public:
    // Uses level 6 on a zero-initialised z_stream, so zlib uses its default allocators. The 10000
    // six-byte requests are built once, and each next() compresses all 60000 plain bytes again
    // into one small piece, since they repeat.
    RequestFlood() {
        deflateInit(&m_z, 6);
        for (int i = 0; i < 10000; ++i)
            m_requests += std::string{'\xff', '\xfa', 24, 1, '\xff', '\xf0'};
    }
    ~RequestFlood() { deflateEnd(&m_z); }
    // Z_SYNC_FLUSH makes each piece decodable as soon as it arrives while leaving the stream open,
    // so the client can act on every piece before the next is sent.
    std::string next() { return deflated(m_requests, Z_SYNC_FLUSH); }
    // The end of the flood: text, and the end of the compressed stream.
    std::string finish(const std::string& text) { return deflated(text, Z_FINISH); }

private:
    // Feeds all of in to the one shared stream and collects output in 16 KiB rounds. A round that
    // fills the buffer may leave output pending, so the loop stops only when deflate leaves room
    // unused.
    std::string deflated(const std::string& in, int flush) {
        // The const_cast only meets zlib's non-const next_in; deflate reads the input without
        // changing it.
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        m_z.avail_in = static_cast<uInt>(in.size());
        std::string out;
        do {
            char buf[16384];
            m_z.next_out = reinterpret_cast<Bytef*>(buf);
            m_z.avail_out = sizeof buf;
            deflate(&m_z, flush);
            out.append(buf, sizeof buf - m_z.avail_out);
        } while (m_z.avail_out == 0);
        return out;
    }
    // Shared by next and finish: every piece continues one compressed stream, so pieces must be
    // sent in the order they were made.
    z_stream m_z{};
    std::string m_requests;
};

// A world window against a scripted server on 127.0.0.1 that speaks telnet.
class TelnetTest : public QObject {
    Q_OBJECT

    static constexpr char IAC = '\xff', WILL = '\xfb', WONT = '\xfc', DO = '\xfd', SB = '\xfa',
                          SE = '\xf0', GA = '\xf9';

    std::unique_ptr<TestHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;

    std::string output() const { return OutputText(*view->output()); }
    // Adds a new world at this test's server on each call, so a test connects once. It waits until
    // the socket reports connected and the server holds exactly one client, so later sends reach
    // this view.
    void connectView(const std::string& connectText = {}) {
        CWorld* world = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        world->m_connectText = connectText;
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    // Three bytes: IAC, the verb, the option number.
    static std::string cmd(char verb, char option) { return {IAC, verb, option}; }
    // Makes one complete zlib stream, header to trailer, in a single call. size starts as the
    // worst-case bound and is cut to what compress2 wrote. Sent after compression starts, it ends
    // the compressed part, so the bytes after it arrive plain.
    static std::string deflate(const std::string& plain) {
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 6);
        out.resize(size);
        return out;
    }
    // Searches all bytes received so far, so a match may come from earlier traffic; tests that
    // need exact order compare the whole of received().
    bool serverGot(const std::string& bytes) {
        return server->received().find(bytes) != std::string::npos;
    }
    // Latin-1, so a byte such as 0xff becomes one typed character; Return sends the line as a user
    // would.
    void type(const char* text) {
        QTest::keyClicks(view->input(), QString::fromLatin1(text));
        QTest::keyClick(view->input(), Qt::Key_Return);
    }
    // Reads and forgets what the client sent; false once the link is gone.
    bool drainClient() {
        char buf[65536];
        for (;;) {
            // MSG_DONTWAIT keeps the read from blocking. Data is thrown away until the socket is
            // empty. A result of 0 means the client closed; a negative result with EAGAIN or
            // EWOULDBLOCK means empty but open, and only that case gives true.
            const ssize_t n = ::recv(server->client(), buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    // Points the log-file dialog at session.log in dir and turns logging on as the menu command
    // would. dir must outlive every use of the returned path.
    std::string startLog(QTemporaryDir& dir) {
        const QString log = dir.filePath("session.log");
        WorldFileDialogs dialogs;
        dialogs.chooseLogFile = [log](QWidget*) { return log; };
        view->setFileDialogs(dialogs);
        view->OnLogging();
        return log.toStdString();
    }
    // FlushLog first, so buffered lines reach the file. A file that cannot be opened reads as
    // empty, and the caller's find checks then fail.
    std::string logText(const std::string& path) {
        view->FlushLog();
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

private slots:
    // A fresh host, listening server and shown 640 by 400 view for each slot, so no setting or
    // link carries over.
    void init() {
        host = std::make_unique<TestHost>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
    }
    // View first, since it was built from the host and holds the connection; then the server; then
    // the host.
    void cleanup() {
        view.reset();
        server.reset();
        host.reset();
    }

    // Logging starts before connecting, so everything that follows would be logged. Local echo is
    // on, and stacking splits on ';', so an echoed or split password would show.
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

        // WILL option 1 (echo) asks the client to drop local echo. The client must agree with DO 1
        // and switch the input to password mode.
        server->send("Password: " + cmd(WILL, 1));
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(cmd(DO, 1)), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(view->IsInputHidden(), 5000);
        QCOMPARE(view->input()->echoMode(), QLineEdit::Password);
        type("s3cr;et");
        // Sent as typed, in CR LF: no stacking split, no echo.
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("s3cr;et\r\n"), 5000);
        // Hidden input is not kept in the command history.
        QVERIFY(view->input()->history().isEmpty());

        // WONT 1 ends hidden input, and the client acknowledges with IAC DONT 1 (0xfe is the
        // telnet DONT verb). With echo back, 'look' is shown locally on its own line and kept in
        // history.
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
        // Losing the link must clear hidden mode even though the server never sent WONT.
        server->closeClient();
        QTRY_VERIFY_WITH_TIMEOUT(!view->IsInputHidden(), 5000);

        // The log holds the received text and the echo of look, but neither the password nor any
        // raw IAC byte from negotiation.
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
        // Derives the client's column count from viewport width over character width; for example,
        // 600 pixels over 8-pixel characters gives 75 columns.
        const int columns = view->output()->viewport()->width() / view->output()->CharWidth();
        const int rows = view->output()->VisibleRows();
        server->send(cmd(DO, 31));
        // Agrees with WILL 31, then sends width and height as two bytes each, high byte first. The
        // zero high bytes hold only while both stay below 256, which this window keeps.
        const std::string first = cmd(WILL, 31) + std::string{IAC, SB, 31, 0,
                                                              static_cast<char>(columns), 0,
                                                              static_cast<char>(rows), IAC, SE};
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(first), 5000);

        // A shorter window changes only the rows, so the second report repeats the columns and
        // follows straight after the first.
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

    // After IAC GA the prompt shows without waiting for a line end, and the next text starts a new
    // line after the prompt's kept trailing space.
    void promptIsShownAtOnceAndTheNextTextStartsFresh() {
        QTemporaryDir dir;
        const std::string log = startLog(dir);
        connectView();
        server->send("<100hp> " + std::string{IAC, GA});
        QTRY_VERIFY_WITH_TIMEOUT(output().find("<100hp> ") != std::string::npos, 5000);
        server->send("A rat arrives.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("A rat arrives.") != std::string::npos, 5000);
        QVERIFY(output().find("<100hp> \nA rat arrives.\n") != std::string::npos);
        // The log reads as the window shows: two lines, not one, each
        // ended as the server ends its lines.
        QVERIFY(logText(log).find("<100hp> \r\nA rat arrives.\r\n") != std::string::npos);
        // The same for a status line after an unfinished prompt.
        server->send("<90hp> " + std::string{IAC, GA});
        QTRY_VERIFY_WITH_TIMEOUT(output().find("<90hp> ") != std::string::npos, 5000);
        // Closes right after an unfinished prompt. The disconnect notice still starts its own
        // line, and currentWorld becomes null once the view has handled the loss.
        server->closeClient();
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        QVERIFY(output().find("<90hp> \n%%% Disconnected from server.\n") != std::string::npos);
        QVERIFY(logText(log).find("<90hp> \r\n%%% Disconnected from server.\r\n") !=
                std::string::npos);
        // One kind of line end throughout: no line feed without its
        // carriage return.
        const std::string logged = logText(log);
        // at > 0 guards the first byte, and a failure prints the whole log.
        for (std::size_t at = logged.find('\n'); at != std::string::npos; at = logged.find('\n', at + 1))
            QVERIFY2(at > 0 && logged[at - 1] == '\r', logged.c_str());
    }

    // A pause (a click in the output pauses and resumes) reads at once when
    // it ends, and that read may find nothing: a piece held back from the
    // read before still waits for the bytes that complete it.
    void heldBackPieceOutlivesAnEmptyReadAfterAPause_data() {
        // The charset column holds the enum as an int and is cast back before use. first ends
        // mid-piece, second completes it, and shown must appear whole.
        QTest::addColumn<int>("charset");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QByteArray>("shown");
        // The escape is cut after '[3'. 'before RED after' appears only if both escape sequences
        // were taken whole and not printed as text.
        QTest::newRow("cut colour sequence")
            << int(CharacterSet::SevenBit) << QByteArray("line one\r\nbefore \x1b[3")
            << QByteArray("1mRED\x1b[0m after\r\n") << QByteArray("before RED after\n");
        // A two-byte UTF-8 character is split after its first byte; with the automatic charset it
        // must come out as the same two bytes.
        QTest::newRow("UTF-8 character cut in two")
            << int(CharacterSet::Automatic) << QByteArray("line one\r\ncaf\xc3")
            << QByteArray("\xa9 au lait\r\n") << QByteArray("caf\xc3\xa9 au lait\n");
    }
    void heldBackPieceOutlivesAnEmptyReadAfterAPause() {
        QFETCH(int, charset);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QByteArray, shown);
        host->s.m_characterSet = static_cast<CharacterSet>(charset);
        connectView();
        server->send(first.toStdString());
        // Waiting for line one makes sure the first read, with its held-back tail, happened before
        // the pause.
        QTRY_VERIFY_WITH_TIMEOUT(output().find("line one\n") != std::string::npos, 5000);
        // The test expects false from SetPause(true). Ending the pause reads at once, and that
        // read finds nothing; the held piece must survive it.
        QVERIFY(!view->SetPause(true));
        view->SetPause(false);
        server->send(second.toStdString());
        // Either ending is accepted, since the rows differ; shown then checks the whole line and
        // prints the output on failure.
        QTRY_VERIFY_WITH_TIMEOUT(output().find(" after\n") != std::string::npos ||
                                     output().find(" au lait\n") != std::string::npos,
                                 5000);
        QVERIFY2(output().find(shown.toStdString()) != std::string::npos, output().c_str());
    }

    // Commands go out as UTF-8 for the whole connection once the server has
    // agreed to it, whatever stray bytes it sends later.
    void agreedUtf8HoldsAfterStrayBytes() {
        host->s.m_characterSet = CharacterSet::Automatic;
        connectView();
        // The server offers option 42 and asks, with subnegotiation 1, about a list whose first
        // byte ';' is the separator. The expected reply, subnegotiation 2 with 'UTF-8', accepts
        // it.
        server->send(cmd(WILL, 42) + std::string{IAC, SB, 42, 1} + ";UTF-8" + std::string{IAC, SE});
        QTRY_VERIFY_WITH_TIMEOUT(serverGot(std::string{IAC, SB, 42, 2} + "UTF-8" +
                                           std::string{IAC, SE}),
                                 5000);
        // A lone 0xe9 byte is not valid UTF-8; the earlier agreement must still decide how
        // commands are encoded.
        server->send("The caf\xe9 is closed.\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("is closed.") != std::string::npos, 5000);
        // Key presses carrying the character: key clicks know ASCII only.
        for (const QChar c : QStringLiteral("say \u00e9"))
            QTest::sendKeyEvent(QTest::Click, view->input(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::keyClick(view->input(), Qt::Key_Return);
        // The letter leaves as its two UTF-8 bytes, and the line ends in CR LF because the server
        // has spoken telnet.
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("say \xc3\xa9\r\n"), 5000);
    }

    // A server that floods requests from inside compression: while the
    // answers are not taken, nothing more is pulled; a server that reads
    // again gets the rest, one that never does is dropped with one line.
    void floodOfRequestsWaitsForTheServerToRead_data() {
        QTest::addColumn<bool>("readsLater");
        QTest::newRow("never reads") << false;
        QTest::newRow("reads once the client waits") << true;
    }
    void floodOfRequestsWaitsForTheServerToRead() {
        QFETCH(bool, readsLater);
        // Short where the drop is awaited; long where a loaded machine must
        // not make the reading server look stalled.
        view->socket()->SetStallTimeout(readsLater ? 30000 : 1000);
        connectView();
        const int fd = server->client();
        RequestFlood flood;
        // DO 24 draws terminal-type answers. WILL 86 and the empty subnegotiation start
        // compression, so every flood piece is compressed, and each request makes the client queue
        // an answer.
        std::string pending = cmd(DO, 24) + cmd(WILL, 86) + std::string{IAC, SB, 86, IAC, SE};
        const std::size_t bound = TelnetLayer::kSendBacklogLimit;
        std::size_t most = 0;
        bool ended = false;
        QElapsedTimer clock;
        clock.start();
        // Runs until the client drops the world or 60 s pass; the reading case breaks out itself.
        while (view->currentWorld() && clock.elapsed() < 60000) {
            // Only the reading server ends the flood, and only after the bound is reached, so both
            // cases hit the limit first.
            if (pending.empty() && !ended) {
                if (most >= bound && readsLater) {
                    pending = flood.finish("flood over\r\n");
                    ended = true;
                } else {
                    pending = flood.next();
                }
            }
            // A nonblocking send cannot hang on a client that stopped reading. MSG_NOSIGNAL turns
            // a closed link into an error instead of SIGPIPE. Sent bytes are erased from the front
            // to keep stream order.
            const ssize_t n = pending.empty() ? 0
                                              : ::send(fd, pending.data(), pending.size(),
                                                       MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                pending.erase(0, static_cast<std::size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break; // the client dropped the link
            // After progress, a zero wait only runs pending events; when nothing went out, a 5 ms
            // wait gives the client time to read and answer.
            QTest::qWait(n > 0 ? 0 : 5);
            most = std::max(most, view->socket()->WaitingToSend());
            // At the bound, the reading server drains the client's answers, and the link must
            // still be open. The loop stops once the finished stream is all sent and its text is
            // shown.
            if (readsLater && most >= bound) {
                QVERIFY(drainClient());
                if (ended && pending.empty() &&
                    output().find("flood over") != std::string::npos)
                    break;
            }
        }
        // The bound was reached, and never passed by more than one pull's
        // answers.
        QVERIFY2(most >= bound, std::to_string(most).c_str());
        // The backlog may exceed the bound by at most one pull's answers, kPullReplyBudget, plus
        // 64 bytes.
        QVERIFY2(most <= bound + TelnetLayer::kPullReplyBudget + 64, std::to_string(most).c_str());
        const char* stalled =
            "%%% The server has stopped reading what is sent to it; the connection is closed.";
        // A reading server keeps the world and never sees the stall notice. One that never reads
        // loses the link within 10 s, with the stall and disconnect notices each exactly once.
        if (readsLater) {
            QVERIFY(output().find("flood over") != std::string::npos);
            QVERIFY(view->currentWorld());
            QCOMPARE(Count(output(), stalled), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 10000);
            QCOMPARE(Count(output(), stalled), 1);
            QCOMPARE(Count(output(), "%%% Disconnected from server."), 1);
        }
    }

    // The trigger answers with its first wildcard, showing that compressed text reaches triggers
    // as plain lines.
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
        // Compression starts, the complete stream ends it, and 'plain again' follows in the same
        // send. The client must switch back to plain text exactly where the stream ends.
        server->send(std::string{IAC, SB, 86, IAC, SE} + deflate(text) + "plain again\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("plain again") != std::string::npos, 5000);
        QVERIFY(output().find("Line 2999 of the compressed text.\nBob tells you hi\n") !=
                std::string::npos);
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("reply Bob\r\n"), 5000);

        // A second compression start, followed by bytes the test expects to fail decompression.
        server->send(std::string{IAC, SB, 86, IAC, SE} + "\x78\x9c\xff\xff\xff garbage");
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        const std::string out = output();
        // The damaged data ends the link with a notice, none of it is shown as text, and the
        // disconnect notice appears once.
        QVERIFY(out.find("%%% The server's compressed text is damaged (") != std::string::npos);
        QVERIFY(out.find("garbage") == std::string::npos);
        QCOMPARE(Count(out, "%%% Disconnected from server."), 1);
    }

    void linesEndInCrLfAndIacIsDoubledOnceTelnetIsSpoken() {
        // Before the server sends any telnet command, lines go out raw with a bare line feed, and
        // 0xff is left as it is.
        connectView("hero");
        // The connect text went out before the server said anything.
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("hero\n"), 5000);
        type("say \xff");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(), std::string("hero\nsay \xff\n"), 5000);
        // After one IAC from the server, lines end in CR LF and a 0xff in a command is doubled, so
        // the server does not read it as IAC.
        server->send(std::string{IAC, '\xf1'}); // NOP: the server speaks telnet
        // Lets the NOP be read before the next command is typed.
        QTest::qWait(50);
        type("say \xff");
        QTRY_COMPARE_WITH_TIMEOUT(server->received(),
                                  std::string("hero\nsay \xff\nsay \xff\xff\r\n"), 5000);
    }

    void negotiationIsShownWhenAsked() {
        // Prints each command, '<<' for received and '>>' for sent.
        host->s.m_showTelnet = 1;
        connectView();
        server->send("Hello" + cmd(WILL, 1) + cmd(DO, 91));
        // The refusal of MXP is the last expected line, so waiting for it means all four are
        // present; 'Hello' is ended onto its own line before them.
        QTRY_VERIFY_WITH_TIMEOUT(output().find("%%% >> IAC WONT MXP") != std::string::npos, 5000);
        QVERIFY(output().find("Hello\n%%% << IAC WILL ECHO\n%%% >> IAC DO ECHO\n"
                              "%%% << IAC DO MXP\n%%% >> IAC WONT MXP\n") != std::string::npos);
        // Off again: nothing more is shown.
        host->s.m_showTelnet = 0;
        // With the setting off, the listing stops for commands that arrive afterwards.
        server->send(cmd(WONT, 1) + "done\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("done") != std::string::npos, 5000);
        QVERIFY(output().find("WONT ECHO") == std::string::npos);
    }
};

TARN_WIDGET_TEST(TelnetTest)
#include "TelnetTest.moc"
