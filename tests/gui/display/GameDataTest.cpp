/*
 * Runs a world window against a loopback server that sends GMCP, MSDP and MSP traffic. It checks
 * the game data bar, the inspector window, value placeholders in typed commands, and sounds
 * requested by the server. Each test gets a fresh SoundHost, a LoopbackServer and a shown
 * CMudView; cleanup drops them view first. The host's sounds folder is a temporary directory, and
 * its sink records play and stop requests instead of playing them. Sound files come from
 * TinyHttpServer, which serves a fixed table of paths and logs every request, so a test can tell
 * exactly what was fetched.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "connection/CMudSocket.h"
#include "display/CInputEdit.h"
#include "display/GameDataBar.h"
#include "display/GameDataInspector.h"
#include "display/ServerSounds.h"
#include "display/SoundSink.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <climits>

namespace {

// Answers GET requests on 127.0.0.1 from a table of paths; any other path
// is a 404.
class TinyHttpServer : public QTcpServer {
public:
    // Port 0 lets the system choose a free port; base() builds its URLs from the port actually
    // bound.
    TinyHttpServer() { listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    // Maps a request path, exactly as it appears on the request line (including percent escapes),
    // to the body sent back.
    std::map<std::string, std::string> files;
    // Every path asked for, in order, including the ones answered with 404.
    std::vector<std::string> requested;
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

protected:
    void incomingConnection(qintptr fd) override {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            // Data is collected per socket until the blank line that ends the headers arrives, so
            // a request split across reads is still answered exactly once.
            m_in[s] += s->readAll().toStdString();
            const std::string& in = m_in[s];
            if (in.find("\r\n\r\n") == std::string::npos)
                return;
            const std::size_t sp = in.find(' ');
            // The path is the text between the first and second spaces of the request line, for
            // example /snd/rain.wav in "GET /snd/rain.wav HTTP/1.1".
            const std::string path = in.substr(sp + 1, in.find(' ', sp + 1) - sp - 1);
            requested.push_back(path);
            auto it = files.find(path);
            std::string reply;
            if (it == files.end())
                reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else
                reply = "HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nContent-Length: " +
                        std::to_string(it->second.size()) + "\r\nConnection: close\r\n\r\n" +
                        it->second;
            s->write(reply.data(), static_cast<qint64>(reply.size()));
            // Each connection gets one reply and is then closed, matching the Connection: close
            // header.
            s->disconnectFromHost();
        });
    }

private:
    std::map<QTcpSocket*, std::string> m_in;
};

// Stands in for audio output and keeps every play and stop request, so tests can check the
// resolved file and the request's fields.
class RecordingSink : public SoundSink {
public:
    struct Played {
        QString file;
        MediaCommand request;
    };
    void Play(const QString& file, const MediaCommand& request) override {
        played.push_back({file, request});
    }
    void Stop(const MediaCommand& request) override { stopped.push_back(request); }
    std::vector<Played> played;
    std::vector<MediaCommand> stopped;
};

// Sends fetched media into the test's temporary folder and sends playback to the recording sink.
class SoundHost : public TestHost {
public:
    std::string soundsFolder() override { return folder; }
    SoundSink* soundSink() override { return &sink; }
    std::string folder;
    RecordingSink sink;
};

} // namespace

// A world window against a scripted server that sends game data the way
// the large games do.
class GameDataTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SoundHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;
    QTemporaryDir sounds;
    CWorld* world = nullptr;

    std::string output() const { return OutputText(*view->output()); }
    // Wraps a payload in the framing of a GMCP message from the server.
    static std::string gmcp(const std::string& payload) {
        return "\xff\xfa\xc9" + payload + "\xff\xf0";
    }
    // The world is named Loop, and the media tests expect fetched files under media/Loop in the
    // sounds folder.
    void addWorld() { world = host->addWorld("Loop", "127.0.0.1", server->serverPort()); }
    // Creates a default world only if the test has not already made and configured one. It then
    // waits until both the client socket and the server see the connection.
    void connectView() {
        if (!world)
            addWorld();
        view->ConnectTo(world);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    // Has the server offer GMCP and waits until the client has answered with its supported
    // packages, so later messages reach a client that has taken up the offer.
    void startGmcp() {
        connectView();
        server->send("\xff\xfb\xc9");
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("Core.Supports.Set") != std::string::npos,
                                 5000);
    }
    // Appends a plain marker line and waits for it in the output. Tests use the marker's arrival
    // as the point after which the bytes sent before it have been handled.
    void sendAndWait(const std::string& bytes) {
        server->send(bytes + "marker\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("marker") != std::string::npos, 5000);
    }
    // Looks a gauge up by its object name. The result is null while the bar has no gauge for that
    // key, which is why some waits check for null first.
    QProgressBar* gauge(const char* key) const {
        return view->gameDataBar()->findChild<QProgressBar*>(QStringLiteral("Gauge_") +
                                                             QLatin1String(key));
    }

private slots:
    void init() {
        QVERIFY(sounds.isValid());
        host = std::make_unique<SoundHost>();
        host->folder = sounds.path().toStdString();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        view = std::make_unique<CMudView>(*host);
        view->resize(640, 400);
        view->show();
        world = nullptr;
    }
    // Destroyed in reverse order of creation: the view was built on the host and is connected to
    // the server.
    void cleanup() {
        view.reset();
        server.reset();
        host.reset();
    }

    void gaugesAndRoomFollowTheGame() {
        startGmcp();
        const std::string sent = server->received();
        QVERIFY(sent.find("\xff\xfd\xc9") != std::string::npos);
        QVERIFY(sent.find("Core.Hello {\"client\":\"Tarn32\",\"version\":\"") != std::string::npos);
        // The bar stays hidden until game data actually arrives.
        QVERIFY(!view->gameDataBar()->isVisible());

        // As an IRE game sends them: strings of digits.
        sendAndWait(gmcp(R"(Char.Vitals {"hp":"340","maxhp":"400","mp":"90","maxmp":"100"})") +
                    gmcp(R"(Room.Info {"num":12,"name":"A dusty road","exits":{"n":1,"e":2}})"));
        QTRY_VERIFY_WITH_TIMEOUT(view->gameDataBar()->isVisible(), 5000);
        // Room.Info only sets the room label, so hp and mp give exactly two gauges.
        QCOMPARE(view->gameDataBar()->gaugeWidgets().size(), 2);
        QProgressBar* hp = gauge("hp");
        QVERIFY(hp);
        QCOMPARE(hp->value(), 340);
        QCOMPARE(hp->maximum(), 400);
        QCOMPARE(view->gameDataBar()->roomLabel()->text(), QStringLiteral("A dusty road   Exits: n e"));
        // The bar sits between the output and the input line.
        QVERIFY(view->gameDataBar()->geometry().top() >= view->output()->geometry().bottom());
        QVERIFY(view->gameDataBar()->geometry().bottom() < view->input()->geometry().top());

        // What a screen reader hears.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(hp);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Health"));
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Health 340 of 400"));
        QVERIFY(a->valueInterface());
        QCOMPARE(a->valueInterface()->currentValue().toInt(), 340);

        // A partial update changes only what it names; the colour follows.
        sendAndWait(gmcp(R"(Char.Vitals {"hp":"80"})"));
        QTRY_COMPARE_WITH_TIMEOUT(gauge("hp")->value(), 80, 5000);
        QCOMPARE(gauge("mp")->value(), 90);
        // The gauge colour is taken from ColourFor of the current value and maximum: 80 of 400
        // here.
        QCOMPARE(gauge("hp")->palette().color(QPalette::Highlight),
                 GameDataBar::ColourFor(80, 400));
        QCOMPARE(QAccessible::queryAccessibleInterface(gauge("hp"))->text(QAccessible::Description),
                 QStringLiteral("Health 80 of 400"));

        // Turned off in the View menu: gone, and the output has the room.
        const int heightWithBar = view->output()->height();
        host->s.m_gameDataBar = 0;
        view->ApplyGameDataBar();
        QVERIFY(!view->gameDataBar()->isVisible());
        // Hiding the bar gives its whole height back to the output.
        QCOMPARE(view->output()->height(), heightWithBar + view->gameDataBar()->height());
        host->s.m_gameDataBar = 1;
        view->ApplyGameDataBar();
        QVERIFY(view->gameDataBar()->isVisible());

        // A disconnect clears the data and the bar.
        view->OnDisconnect();
        QVERIFY(!view->gameDataBar()->isVisible());
        // A disconnect clears the stored data as well as hiding the bar.
        QVERIFY(view->socket()->Data().Empty());
    }

    void aardwolfStyleNamesAndMaximaInAnotherMessage() {
        startGmcp();
        // Lower-case package names and maxima sent in a separate message still pair up: three
        // gauges appear once both messages are read.
        sendAndWait(gmcp(R"(char.vitals {"hp":120,"mana":80,"moves":300})") +
                    gmcp(R"(char.maxstats {"maxhp":150,"maxmana":100,"maxmoves":310})"));
        QTRY_COMPARE_WITH_TIMEOUT(view->gameDataBar()->gaugeWidgets().size(), 3, 5000);
        QCOMPARE(gauge("moves")->maximum(), 310);
        QCOMPARE(gauge("moves")->accessibleName(), QStringLiteral("Moves"));
    }

    void msdpFeedsTheSameBar() {
        connectView();
        server->send("\xff\xfb\x45");
        // After the MSDP offer, the client is expected to ask for HEALTH reports.
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find(std::string("\x01REPORT\x02HEALTH")) !=
                                     std::string::npos,
                                 5000);
        // The digits are split into separate literals because a hex escape would otherwise absorb
        // the 5 that follows it.
        sendAndWait("\xff\xfa\x45\x01HEALTH\x02" "5\x01HEALTH_MAX\x02" "50\x01ROOM_NAME\x02Hall\xff\xf0");
        QTRY_VERIFY_WITH_TIMEOUT(view->gameDataBar()->isVisible(), 5000);
        QCOMPARE(gauge("HEALTH")->value(), 5);
        QCOMPARE(view->gameDataBar()->roomLabel()->text(), QStringLiteral("Hall"));
    }

    void inspectorListsTheDataLive() {
        startGmcp();
        sendAndWait(gmcp(R"(Char.Vitals {"hp":"340","maxhp":"400"})"));
        view->OnGameData();
        GameDataInspector* inspector = view->gameDataInspector();
        QVERIFY(inspector && inspector->isVisible());
        QTreeWidget* tree = inspector->tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Char"));
        QTreeWidgetItem* vitals = tree->topLevelItem(0)->child(0);
        QCOMPARE(vitals->text(0), QStringLiteral("Vitals"));
        QCOMPARE(vitals->child(0)->text(1), QStringLiteral("340"));

        // Choosing a row shows its package's last message, and Copy takes
        // the row.
        tree->setCurrentItem(vitals->child(0));
        QCOMPARE(inspector->raw()->toPlainText(), QStringLiteral(R"(Char.Vitals {"hp":"340","maxhp":"400"})"));
        QCOMPARE(inspector->CopyText(), QStringLiteral("Char.Vitals.hp = 340"));

        // Live: a new message reaches the open tree.
        sendAndWait(gmcp(R"(Comm.Channel.Text {"channel":"say","text":"hi"})"));
        // A new package adds a second top-level branch while the window is open.
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 2, 5000);
        // The selected row survives the live update.
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("hp"));

        // Searching hides what does not match.
        inspector->filter()->setText(QStringLiteral("channel"));
        QVERIFY(tree->topLevelItem(0)->isHidden());
        QVERIFY(!tree->topLevelItem(1)->isHidden());
    }

    // The window says why it has nothing to show, shows what the gauges
    // show in the same refresh, and gives the tree most of its height.
    void inspectorSaysWhyAndKeepsUpWithTheGauges() {
        // Opened before connecting, so the first explanation is about the missing connection.
        view->OnGameData();
        GameDataInspector* inspector = view->gameDataInspector();
        QVERIFY(inspector && inspector->isVisible());
        QVERIFY2(inspector->AbsentText().startsWith(QStringLiteral("Not connected.")),
                 qPrintable(inspector->AbsentText()));
        startGmcp();
        QTRY_VERIFY_WITH_TIMEOUT(
            inspector->AbsentText().contains(QStringLiteral("no game data yet")), 5000);
        QTreeWidget* tree = inspector->tree();
        // No marker here: each wait ends on the gauge itself, and the tree must already show the
        // same value at that moment.
        for (int hp : {340, 339, 120, 7}) {
            server->send(gmcp(R"(Char.Vitals {"hp":)" + std::to_string(hp) + R"(,"maxhp":400})"));
            QTRY_VERIFY_WITH_TIMEOUT(gauge("hp") && gauge("hp")->value() == hp, 5000);
            QVERIFY(inspector->AbsentText().isEmpty());
            QTreeWidgetItem* vitals = tree->topLevelItem(0)->child(0);
            QCOMPARE(vitals->child(0)->text(0), QStringLiteral("hp"));
            QCOMPARE(vitals->child(0)->text(1), QString::number(hp));
        }
        inspector->resize(560, 600);
        // The tree should take most of the window's height, more than twice the height of the raw
        // message pane.
        QTRY_VERIFY_WITH_TIMEOUT(tree->height() > 2 * inspector->raw()->height(), 2000);
        view->OnDisconnect();
        QVERIFY(inspector->AbsentText().startsWith(QStringLiteral("Not connected.")));
    }

    void inspectorSaysWhenGameDataIsOff() {
        addWorld();
        world->m_settings.gameData = false;
        connectView();
        view->OnGameData();
        QVERIFY2(view->gameDataInspector()->AbsentText().startsWith(
                     QStringLiteral("Game data is off for this world.")),
                 qPrintable(view->gameDataInspector()->AbsentText()));
    }

    // Numbers past what a bar counts are shown to scale, not clipped.
    void hugeNumbersScaleTheBar() {
        startGmcp();
        // hp is 2^62 out of 2^63-1. Scaled onto a bar range of 1000000, that is about half, giving
        // 500000. mp is 1e300 of 1e300, which fills its bar.
        sendAndWait(gmcp(R"(Char.Vitals {"hp":4611686018427387904,"maxhp":9223372036854775807,)"
                         R"("mp":1e300,"maxmp":1e300})"));
        QTRY_VERIFY_WITH_TIMEOUT(gauge("hp") && gauge("mp"), 5000);
        QCOMPARE(gauge("hp")->maximum(), 1000000);
        QCOMPARE(gauge("hp")->value(), 500000);
        QCOMPARE(gauge("mp")->value(), gauge("mp")->maximum());
        // The colour is computed at the type's limits: an eighth full and completely full give two
        // different colours.
        QCOMPARE(GameDataBar::ColourFor(LLONG_MAX / 8, LLONG_MAX), QColor(0xC0, 0x20, 0x20));
        QCOMPARE(GameDataBar::ColourFor(LLONG_MAX, LLONG_MAX), QColor(0x20, 0xA0, 0x30));
    }

    // Names with folders are fetched from their own address and kept apart.
    void mediaNamesKeepTheirFolders() {
        TinyHttpServer http;
        http.files["/snd/combat/hit.wav"] = "RIFF-combat";
        http.files["/snd/magic/hit.wav"] = "RIFF-magic";
        // The name with a space and a plus is requested percent-encoded, as %20 and %2B.
        http.files["/snd/my%20songs/a%2Bb.wav"] = "RIFF-song";
        startGmcp();
        server->send(gmcp(R"(Client.Media.Default {"url":")" + http.base().toStdString() + R"(snd"})") +
                     gmcp(R"(Client.Media.Play {"name":"combat/hit.wav"})") +
                     gmcp(R"(Client.Media.Play {"name":"magic/hit.wav"})") +
                     gmcp(R"(Client.Media.Play {"name":"my songs/a+b.wav"})"));
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.played.size(), std::size_t(3), 5000);
        // Media is stored per world, under media/ and the world's name, and each name keeps its
        // folders.
        const QDir media(QDir(sounds.path()).filePath(QStringLiteral("media/Loop")));
        for (const auto& [path, bytes] :
             {std::pair{"combat/hit.wav", "RIFF-combat"}, std::pair{"magic/hit.wav", "RIFF-magic"},
              std::pair{"my songs/a+b.wav", "RIFF-song"}}) {
            QFile f(media.filePath(QLatin1String(path)));
            QVERIFY2(f.open(QIODevice::ReadOnly), path);
            QCOMPARE(f.readAll(), QByteArray(bytes));
        }
        QCOMPARE(http.requested.size(), std::size_t(3));

        // A page under a sound's name is not kept.
        http.files["/snd/fake.wav"] = "<html>not a sound</html>";
        sendAndWait(gmcp(R"(Client.Media.Play {"name":"fake.wav"})"));
        QTRY_VERIFY_WITH_TIMEOUT(output().find("The sound \"fake.wav\" could not be fetched") !=
                                     std::string::npos,
                                 5000);
        QCOMPARE(http.requested.back(), std::string("/snd/fake.wav"));
        QVERIFY(!QFileInfo::exists(media.filePath(QStringLiteral("fake.wav"))));
        QCOMPARE(host->sink.played.size(), std::size_t(3));
    }

    // A placeholder with a known value is replaced by that value, and one for a value the game
    // never sent is sent as typed.
    void valuesInCommandsOnlyWithGameData() {
        startGmcp();
        sendAndWait(gmcp(R"(Char.Vitals {"hp":"340"})"));
        QTest::keyClicks(view->input(), QStringLiteral("say @{Char.Vitals.hp} @{Char.Vitals.sp}"));
        QTest::keyClick(view->input(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            server->received().find("say 340 @{Char.Vitals.sp}\r\n") != std::string::npos, 5000);
    }

    void worldWithGameDataOffIsAsBefore() {
        addWorld();
        world->m_settings.gameData = false;
        connectView();
        // The offer and a message arrive before any text, but with game data off the client should
        // answer the offer without sending its greeting or showing a bar.
        server->send("\xff\xfb\xc9" + gmcp(R"(Char.Vitals {"hp":"1","maxhp":"2"})") + "text\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(output().find("text") != std::string::npos, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("\xff\xfe\xc9") != std::string::npos, 5000);
        QVERIFY(server->received().find("Core.Hello") == std::string::npos);
        QVERIFY(!view->gameDataBar()->isVisible());
        QTest::keyClicks(view->input(), QStringLiteral("say @{Char.Vitals.hp}"));
        QTest::keyClick(view->input(), Qt::Key_Return);
        // With game data off, placeholders are not expanded at all.
        QTRY_VERIFY_WITH_TIMEOUT(
            server->received().find("say @{Char.Vitals.hp}\r\n") != std::string::npos, 5000);
    }

    void hostileServerChangesOnlyStatusLines() {
        // Turns off the display of telnet negotiation, so anything else that reaches the output is
        // a status line.
        host->s.m_showTelnet = 0;
        startGmcp();
        // 100 levels of nested arrays.
        const std::string deep = std::string(100, '[') + std::string(100, ']');
        std::string flood;
        for (int i = 0; i < 200; ++i)
            flood += gmcp(R"(Char.Vitals {"hp":)" + std::to_string(i) + R"(,"maxhp":400})");
        // 25 packages of 4000 keys each, 100000 keys in all, push the stored data against the
        // kMaxNodes limit.
        GameJson many = GameJson::object();
        for (int k = 0; k < 4000; ++k)
            many["k" + std::to_string(k)] = k;
        std::string keys;
        for (int m = 0; m < 25; ++m)
            keys += gmcp("Flood.Keys" + std::to_string(m) + " " + many.dump());
        // The mix also holds a truncated message and an 80000-byte one. 80000 is more than 64 KiB
        // (65536 bytes), so that one message is expected to be dropped with the one status line
        // counted below.
        server->send("one\r\n" + flood + gmcp("Char.Vitals " + deep) +
                     gmcp("Char.Vitals {\"hp\":") + gmcp("Huge.Thing \"" + std::string(80000, 'x') + "\"") +
                     "two\r\n");
        sendAndWait(keys);
        QTRY_VERIFY_WITH_TIMEOUT(output().find("two") != std::string::npos, 5000);
        QVERIFY(view->socket()->Data().Nodes() <= GameData::kMaxNodes);
        // The flood sent hp values 0 to 199, and the last one wins.
        QCOMPARE(gauge("hp")->value(), 199);
        // Only the lines of the text and one status line (the dropped long
        // subnegotiation) are in the output.
        const std::string out = output();
        QVERIFY2(out.find("one\n") != std::string::npos, out.c_str());
        QCOMPARE(Count(out, "%%% A telnet subnegotiation longer than 64 KiB was dropped."), 1);
        QCOMPARE(Count(out, "GMCP"), 0);
        QVERIFY(view->socket()->IsConnected());
    }

    void clientMediaFetchesIntoTheWorldsFolderAndPlays() {
        TinyHttpServer http;
        QVERIFY(http.isListening());
        http.files["/snd/rain.wav"] = "RIFF-rain";
        startGmcp();
        server->send(gmcp(R"(Client.Media.Default {"url":")" + http.base().toStdString() + R"(snd/"})") +
                     gmcp(R"(Client.Media.Play {"name":"../../rain.wav","volume":40,"key":"weather"})"));
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.played.size(), std::size_t(1), 5000);
        const QString file = host->sink.played[0].file;
        QCOMPARE(file, QDir(sounds.path()).filePath(QStringLiteral("media/Loop/rain.wav")));
        QCOMPARE(host->sink.played[0].request.volume, 40);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("RIFF-rain"));
        QCOMPARE(http.requested, std::vector<std::string>{"/snd/rain.wav"});

        // Played again from the folder, without fetching.
        server->send(gmcp(R"(Client.Media.Play {"name":"rain.wav"})"));
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.played.size(), std::size_t(2), 5000);
        // A name already in the folder is played from there, with no second request.
        QCOMPARE(http.requested.size(), std::size_t(1));

        // A missing file is one status line; a file that is no sound is not
        // fetched at all.
        sendAndWait(gmcp(R"(Client.Media.Play {"name":"gone.wav"})") +
                    gmcp(R"(Client.Media.Play {"name":"evil.sh"})"));
        QTRY_VERIFY_WITH_TIMEOUT(output().find("The sound \"gone.wav\" could not be fetched") !=
                                     std::string::npos,
                                 5000);
        QCOMPARE(Count(output(), "could not be fetched"), 1);
        QVERIFY(output().find("\"evil.sh\", which is not a sound file") != std::string::npos);
        // Only rain.wav and gone.wav were requested; evil.sh was refused before any fetch.
        QCOMPARE(http.requested.size(), std::size_t(2));

        sendAndWait(gmcp(R"(Client.Media.Stop {"key":"weather"})"));
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.stopped.size(), std::size_t(1), 5000);
        // Stop requests are matched by the key given when the sound was played.
        QCOMPARE(host->sink.stopped[0].key, std::string("weather"));
    }

    // A game on 127.0.0.1 may fetch from its own address but may not point
    // the client at other addresses of this machine: each is refused with
    // one line, before anything is sent, and the game's own host still works.
    void mediaOnlyFromTheGamesOwnHostOrPublicAddresses() {
        TinyHttpServer http;
        QVERIFY(http.isListening());
        http.files["/snd/own.wav"] = "RIFF-own";
        const QString port = QString::number(http.serverPort());
        startGmcp();
        // Other loopback addresses of this machine, in IPv4, IPv6 and IPv4-mapped IPv6 form.
        const QString refused[] = {QStringLiteral("127.0.0.2"), QStringLiteral("[::1]"),
                                   QStringLiteral("[::ffff:127.0.0.3]")};
        for (const QString& other : refused) {
            const std::string url = "http://" + other.toStdString() + ":" + port.toStdString() + "/snd/";
            // Twice: the second request of the same host adds no line.
            server->send(gmcp(R"(Client.Media.Play {"name":"a.wav","url":")" + url + R"("})") +
                         gmcp(R"(Client.Media.Play {"name":"b.wav","url":")" + url + R"("})"));
            QString bare = other;
            // The status line names the host without the brackets of its URL form.
            bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            const std::string line = "sounds from " + bare.toStdString() + ", which is this";
            QTRY_VERIFY2_WITH_TIMEOUT(output().find(line) != std::string::npos, output().c_str(), 5000);
            // Nothing may be left waiting to fetch, which shows the request was refused and not
            // merely slow.
            QTRY_COMPARE_WITH_TIMEOUT(view->serverSounds()->Pending(), 0, 5000);
            QCOMPARE(Count(output(), line), 1);
        }
        // No fetch failed, so none was attempted for the refused hosts.
        QCOMPARE(Count(output(), "could not be fetched"), 0);
        QVERIFY(host->sink.played.empty());

        sendAndWait(gmcp(R"(Client.Media.Play {"name":"own.wav","url":")" +
                         http.base().toStdString() + R"(snd/"})"));
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.played.size(), std::size_t(1), 5000);
        QCOMPARE(http.requested, std::vector<std::string>{"/snd/own.wav"});
    }

    void mspTriggerLinesPlayOnlyAfterTheServerOffersMsp() {
        TinyHttpServer http;
        http.files["/m/bell.wav"] = "RIFF-bell";
        connectView();
        const std::string line = "!!SOUND(bell.wav U=" + http.base().toStdString() + "m/)\r\n";
        // Not offered: the line is text like any other.
        sendAndWait(line);
        QVERIFY(output().find("!!SOUND(bell.wav") != std::string::npos);
        QCOMPARE(view->serverSounds()->Pending(), 0);
        // The server now offers MSP, and the test waits for the client to accept before sending
        // the line again.
        server->send("\xff\xfb\x5a");
        QTRY_VERIFY_WITH_TIMEOUT(server->received().find("\xff\xfd\x5a") != std::string::npos, 5000);
        // The sound line is split after five bytes across two sends, so the client must recognise
        // it across a read boundary.
        server->send("before\r\n" + line.substr(0, 5));
        sendAndWait(line.substr(5) + "after\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(host->sink.played.size(), std::size_t(1), 5000);
        QVERIFY(host->sink.played[0].file.endsWith(QStringLiteral("media/Loop/bell.wav")));
        // Only the copy sent before the offer shows. The later one is taken out, leaving before
        // and after as adjacent lines.
        QCOMPARE(Count(output(), "!!SOUND("), 1);
        QVERIFY(output().find("before\nafter\n") != std::string::npos);
    }

    void serverSoundsOffPlaysNothing() {
        TinyHttpServer http;
        http.files["/rain.wav"] = "RIFF";
        addWorld();
        world->m_settings.serverSounds = false;
        startGmcp();
        sendAndWait(gmcp(R"(Client.Media.Play {"name":"rain.wav","url":")" + http.base().toStdString() + R"("})"));
        // A fetch would have started as the message was read.
        QCOMPARE(view->serverSounds()->Pending(), 0);
        QVERIFY(host->sink.played.empty());
        QVERIFY(http.requested.empty());
    }
};

TARN_WIDGET_TEST(GameDataTest)
#include "GameDataTest.moc"
