#include "WidgetTest.h"

#include "display/ServerSounds.h"
#include "display/SoundSink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// An http server on 127.0.0.1 that answers each path as scripted and
// records what was asked of it, Host header included.
class ScriptedHttp : public QTcpServer {
public:
    struct Reply {
        std::string status = "200 OK";
        std::string location; // a redirect's target
        std::string body;
        // Sent a byte at a time, one every this many ms, instead of at once.
        int trickleMs = 0;
    };
    struct Request {
        std::string path;
        std::string host;
    };

    ScriptedHttp() { listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    std::map<std::string, Reply> replies;
    std::vector<Request> requests;
    std::string base() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }

protected:
    void incomingConnection(qintptr fd) override {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        auto in = std::make_shared<std::string>();
        connect(s, &QTcpSocket::readyRead, this, [this, s, in] {
            *in += s->readAll().toStdString();
            if (in->find("\r\n\r\n") == std::string::npos)
                return;
            const std::size_t sp = in->find(' ');
            Request r{in->substr(sp + 1, in->find(' ', sp + 1) - sp - 1), {}};
            const std::size_t h = in->find("\r\nHost: ");
            if (h != std::string::npos)
                r.host = in->substr(h + 8, in->find("\r\n", h + 8) - h - 8);
            requests.push_back(r);
            in->clear();
            answer(s, r.path);
        });
    }

private:
    void answer(QTcpSocket* s, const std::string& path) {
        auto it = replies.find(path);
        const Reply reply = it == replies.end() ? Reply{"404 Not Found", {}, {}, 0} : it->second;
        std::string head = "HTTP/1.1 " + reply.status + "\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        if (!reply.location.empty())
            head += "Location: " + reply.location + "\r\n";
        head += "\r\n";
        if (reply.trickleMs == 0) {
            const std::string all = head + reply.body;
            s->write(all.data(), static_cast<qint64>(all.size()));
            s->disconnectFromHost();
            return;
        }
        s->write(head.data(), static_cast<qint64>(head.size()));
        auto* timer = new QTimer(s);
        auto sent = std::make_shared<std::size_t>(0);
        connect(timer, &QTimer::timeout, s, [s, timer, sent, body = reply.body] {
            if (*sent == body.size()) {
                timer->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(body.data() + (*sent)++, 1);
        });
        timer->start(reply.trickleMs);
    }
};

class RecordingSink : public SoundSink {
public:
    void Play(const QString& file, const MediaCommand&) override { played.push_back(file); }
    void Stop(const MediaCommand&) override {}
    std::vector<QString> played;
};

std::string Wav(std::size_t size) {
    std::string bytes = "RIFF";
    bytes.resize(size, 'w');
    return bytes;
}

MediaCommand PlayFrom(const std::string& url, const std::string& name) {
    MediaCommand c;
    c.kind = MediaCommand::Kind::Play;
    c.url = url;
    c.name = name;
    return c;
}

} // namespace

// What a world's server sounds fetch, from where, for how long, and what
// they keep, against scripted http servers on 127.0.0.1.
class ServerSoundsTest : public QObject {
    Q_OBJECT

    // A fresh folder for each test and row: a file kept by one would be
    // played from the folder by the next, without a fetch.
    std::unique_ptr<QTemporaryDir> folder;
    RecordingSink sink;
    QStringList lines;
    std::unique_ptr<ServerSounds> sounds;
    // Names only these answers know: a fetch that reaches its server by one
    // of them went to the address that was checked, since no resolver of
    // the system knows a name under ".invalid".
    std::map<QString, QList<QHostAddress>> names;

    QString file(const QString& name) const { return QDir(folder->path()).filePath(name); }
    QString said() const { return lines.join(QString()); }
    void setOrigin(const QString& host, const QString& address) {
        sounds->SetOrigin([host, address] {
            return ServerSounds::Origin{host, QHostAddress(address)};
        });
    }
    void settle() { QTRY_COMPARE_WITH_TIMEOUT(sounds->Pending(), 0, 5000); }

private slots:
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        sink.played.clear();
        lines.clear();
        names.clear();
        sounds = std::make_unique<ServerSounds>(sink, [this](const QString& l) { lines << l; });
        sounds->SetFolder(folder->path());
        setOrigin(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
        sounds->SetLookup([this](const QString& host, QObject* context, ServerSounds::Answer answer) {
            QHostInfo info;
            auto it = names.find(host);
            if (it == names.end() && !QHostAddress(host).isNull())
                info.setAddresses({QHostAddress(host)});
            else if (it == names.end())
                info.setError(QHostInfo::HostNotFound);
            else
                info.setAddresses(it->second);
            QTimer::singleShot(0, context, [answer, info] { answer(info); });
        });
    }
    void cleanup() { sounds.reset(); }

    // A redirect leads on only where the first address did: same scheme,
    // host and port. Anything else ends the fetch with a line, before the
    // other server hears of it.
    void redirectsStayOnTheCheckedAddress_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("relative") << "/snd/real.wav" << true;
        QTest::newRow("same address") << "$A/snd/real.wav" << true;
        QTest::newRow("other port") << "$B/snd/real.wav" << false;
        QTest::newRow("other name of this machine") << "http://localhost:$PA/snd/real.wav" << false;
        QTest::newRow("other scheme") << "https://127.0.0.1:$PA/snd/real.wav" << false;
    }
    void redirectsStayOnTheCheckedAddress() {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        ScriptedHttp a;
        ScriptedHttp other;
        QVERIFY(a.isListening() && other.isListening());
        location.replace(QStringLiteral("$A"), QString::fromStdString(a.base()))
            .replace(QStringLiteral("$B"), QString::fromStdString(other.base()))
            .replace(QStringLiteral("$PA"), QString::number(a.serverPort()));
        a.replies["/snd/moved.wav"] = {"302 Found", location.toStdString(), {}, 0};
        a.replies["/snd/real.wav"] = {"200 OK", {}, Wav(16), 0};
        other.replies["/snd/real.wav"] = {"200 OK", {}, Wav(16), 0};

        sounds->Handle(PlayFrom(a.base() + "/snd/", "moved.wav"));
        settle();
        QVERIFY(other.requests.empty());
        if (followed) {
            QCOMPARE(sink.played, std::vector<QString>{file(QStringLiteral("moved.wav"))});
            QCOMPARE(a.requests.size(), std::size_t(2));
            QCOMPARE(a.requests[1].path, std::string("/snd/real.wav"));
            QCOMPARE(said(), QString());
        } else {
            QVERIFY(sink.played.empty());
            QCOMPARE(a.requests.size(), std::size_t(1));
            QCOMPARE(said(), QStringLiteral("%%% The sound \"moved.wav\" could not be fetched "
                                            "(the server sent it on to another address).\n"));
            QVERIFY(!QFileInfo::exists(file(QStringLiteral("moved.wav"))));
        }
    }

    // A server that sends a byte now and then never lets the transfer time
    // out; the download as a whole still ends at its bound.
    void aDownloadThatTricklesEndsAtItsTimeBound() {
        ScriptedHttp http;
        QVERIFY(http.isListening());
        // 200 bytes at one per 100 ms: 20 s, far past the bound and the wait.
        http.replies["/slow.wav"] = {"200 OK", {}, Wav(200), 100};
        sounds->SetLimits({ServerSounds::kMaxFolder, std::chrono::milliseconds(1000)});
        sounds->Handle(PlayFrom(http.base() + "/", "slow.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), 6000);
        QCOMPARE(said(), QStringLiteral("%%% The sound \"slow.wav\" could not be fetched "
                                        "(it took longer than 1 s).\n"));
        QCOMPARE(sounds->Pending(), 0);
        QVERIFY(sink.played.empty());
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("slow.wav"))));
    }

    // Once the folder is full, the files played longest ago make room, in
    // the world's subfolders too; a file larger than the whole folder is
    // refused and costs nothing that was kept.
    void theFilesPlayedLongestAgoMakeRoom() {
        ScriptedHttp http;
        QVERIFY(http.isListening());
        http.replies["/fresh.wav"] = {"200 OK", {}, Wav(30), 0};
        http.replies["/huge.wav"] = {"200 OK", {}, Wav(101), 0};
        sounds->SetLimits({100, std::chrono::milliseconds(5000)});
        QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("sub")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::pair<const char*, int> kept[] = {
            {"old.wav", 3}, {"mid.wav", 2}, {"sub/new.wav", 1}};
        for (const auto& [name, hoursAgo] : kept) {
            QFile f(file(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(QByteArray::fromStdString(Wav(30))), qint64(30));
            // Written out first: bytes flushed later would make the file new again.
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-3600 * hoursAgo), QFileDevice::FileModificationTime));
            f.close();
            QCOMPARE(QFileInfo(f).lastModified().toUTC().secsTo(now), 3600 * hoursAgo);
        }
        // Playing the oldest file makes it the one played last.
        sounds->Handle(PlayFrom(http.base() + "/", "old.wav"));
        QCOMPARE(sink.played.size(), std::size_t(1));
        QVERIFY(http.requests.empty());

        sounds->Handle(PlayFrom(http.base() + "/", "fresh.wav"));
        settle();
        QCOMPARE(said(), QString());
        QCOMPARE(sink.played.back(), file(QStringLiteral("fresh.wav")));
        for (const char* name : {"old.wav", "sub/new.wav", "fresh.wav"})
            QVERIFY2(QFileInfo::exists(file(QLatin1String(name))), name);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("mid.wav"))));

        sounds->Handle(PlayFrom(http.base() + "/", "huge.wav"));
        settle();
        QCOMPARE(said(), QStringLiteral("%%% The sound \"huge.wav\" could not be fetched (the "
                                        "world's sounds would take more than 100 bytes).\n"));
        QCOMPARE(sink.played.size(), std::size_t(2));
        for (const char* name : {"old.wav", "sub/new.wav", "fresh.wav"})
            QVERIFY2(QFileInfo::exists(file(QLatin1String(name))), name);
        QVERIFY(!QFileInfo::exists(file(QStringLiteral("huge.wav"))));
    }

    // Over plain http the fetch goes to the address that was checked, not
    // to whatever the name says when looked up again, redirects included,
    // and the server still hears the name it was asked by. A name that
    // leads into the player's own network is refused before anything is
    // sent.
    void plainHttpGoesToTheCheckedAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("media");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("line"); // said instead of playing; empty: it plays
        const QString local = QStringLiteral(
            "%%% The server asked for sounds from nas.invalid, which is this computer or its "
            "local network and not the game's own host; they are not fetched.\n");
        QTest::newRow("the game's own name")
            << "game.invalid" << "127.0.0.1" << "a.wav" << QStringList{"/snd/a.wav"} << QString();
        QTest::newRow("another name for the game's address")
            << "cdn.invalid" << "127.0.0.1" << "a.wav" << QStringList{"/snd/a.wav"} << QString();
        QTest::newRow("a relative redirect")
            << "game.invalid" << "127.0.0.1" << "moved.wav"
            << QStringList{"/snd/moved.wav", "/snd/a.wav"} << QString();
        QTest::newRow("a redirect that names the host again")
            << "game.invalid" << "127.0.0.1" << "named.wav"
            << QStringList{"/snd/named.wav", "/snd/a.wav"} << QString();
        QTest::newRow("redirects without end")
            << "game.invalid" << "127.0.0.1" << "loop.wav" << QStringList(6, "/snd/loop.wav")
            << QStringLiteral("%%% The sound \"loop.wav\" could not be fetched (too many "
                              "redirects).\n");
        QTest::newRow("a name for the local network")
            << "nas.invalid" << "192.168.1.20" << "a.wav" << QStringList{} << local;
    }
    void plainHttpGoesToTheCheckedAddress() {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, media);
        QFETCH(QStringList, paths);
        QFETCH(QString, line);
        ScriptedHttp http;
        QVERIFY(http.isListening());
        const std::string port = std::to_string(http.serverPort());
        const std::string named = "http://game.invalid:" + port;
        http.replies["/snd/a.wav"] = {"200 OK", {}, Wav(16), 0};
        http.replies["/snd/moved.wav"] = {"302 Found", "/snd/a.wav", {}, 0};
        http.replies["/snd/named.wav"] = {"301 Moved Permanently", named + "/snd/a.wav", {}, 0};
        http.replies["/snd/loop.wav"] = {"302 Found", named + "/snd/loop.wav", {}, 0};
        setOrigin(QStringLiteral("game.invalid"), QStringLiteral("127.0.0.1"));
        names[QStringLiteral("game.invalid")] = {QHostAddress(QStringLiteral("127.0.0.1"))};
        names[name] = {QHostAddress(address)};
        sounds->Handle(
            PlayFrom("http://" + name.toStdString() + ":" + port + "/snd/", media.toStdString()));
        settle();
        QStringList asked;
        for (const ScriptedHttp::Request& r : http.requests) {
            asked << QString::fromStdString(r.path);
            QCOMPARE(r.host, name.toStdString() + ":" + port);
        }
        QCOMPARE(asked, paths);
        QCOMPARE(said(), line);
        QCOMPARE(sink.played.size(), std::size_t(line.isEmpty() ? 1 : 0));
        if (line.isEmpty())
            QCOMPARE(sink.played[0], file(media));
    }
};

TARN_WIDGET_TEST(ServerSoundsTest)
#include "ServerSoundsTest.moc"
