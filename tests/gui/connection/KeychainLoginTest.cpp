/*
 * Checks that a password in a world's connect text, written as @{password}, is filled in only on
 * the bytes sent to the server. KeychainHost extends TestHost with an in-memory keychain that can
 * be switched off and a scripted password answer, recording each question asked. Each test gets a
 * fresh host with local echo on, a server and a shown view, then compares the socket bytes with
 * the window, a log file and the saved world list.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "../core/FakeKeychain.h"

#include "connection/CMudSocket.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A host with a keychain in memory (or none) and a player who answers the
// password question from a script.
class KeychainHost : public TestHost {
public:
    // Null makes the view behave as if no keychain were available.
    Keychain* keychain() override { return hasKeychain ? &fakeKeychain : nullptr; }
    std::optional<PasswordAsker::Answer> askPassword(QWidget*, const std::string& world,
                                                     bool canRemember) override {
        // Records the world name and whether remembering was offered; an empty answer is a
        // cancelled question.
        asked.push_back({world, canRemember});
        if (!answer)
            return std::nullopt;
        return PasswordAsker::Answer{SecretText(*answer), true};
    }

    bool hasKeychain = true;
    FakeKeychain fakeKeychain;
    std::optional<std::string> answer = std::string("typed-pw");
    std::vector<std::pair<std::string, bool>> asked;
};

std::string fileText(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty text.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

} // namespace

// The password of a world's connect text reaches the server and nothing
// else: not the window, the log, the scroll-back nor the world list file.
class KeychainLoginTest : public QObject {
    Q_OBJECT

    std::unique_ptr<KeychainHost> host;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CMudView> view;
    QTemporaryDir dir;

    std::string output() const { return OutputText(*view->output()); }
    std::string startLog() {
        const QString log = dir.filePath("session.log");
        WorldFileDialogs dialogs;
        // The dialog is replaced by one that returns a path in the temporary directory, so
        // OnLogging starts a log without asking anyone.
        dialogs.chooseLogFile = [log](QWidget*) { return log; };
        view->setFileDialogs(dialogs);
        view->OnLogging();
        return log.toStdString();
    }
    CWorld* world() {
        CWorld* w = host->addWorld("Loop", "127.0.0.1", server->serverPort());
        // @{password} marks where the password goes at send time; CR LF ends the login line before
        // "look".
        w->m_connectText = "connect bob @{password}\r\nlook";
        return w;
    }
    void connect(CWorld* w) {
        view->ConnectTo(w);
        QTRY_VERIFY_WITH_TIMEOUT(view->socket()->IsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 5000);
    }
    bool serverGot(const std::string& bytes) {
        return server->received().find(bytes) != std::string::npos;
    }

private slots:
    void init() {
        QVERIFY(dir.isValid());
        host = std::make_unique<KeychainHost>();
        host->s.m_localEcho = 1;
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

    void thePasswordReachesOnlyTheServer() {
        CWorld* w = world();
        // The entry is keyed by world name, host and port, so connecting finds it without a
        // question.
        host->fakeKeychain.entries[KeychainEntryName({"Loop", "127.0.0.1", w->m_port})] =
            "hunter2";
        const QString log = QString::fromStdString(startLog());
        QVERIFY(view->IsLogging());
        connect(w);
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("connect bob hunter2\r\nlook"), 5000);
        QVERIFY(host->asked.empty());
        // The echo shows the text with the mask where the password stands.
        QTRY_VERIFY_WITH_TIMEOUT(output().find("connect bob ********") != std::string::npos,
                                 5000);
        // Flushes first so the file holds the echoed lines before it is read.
        view->FlushLog();
        const std::string logged = fileText(log);
        QVERIFY(logged.find("connect bob ********") != std::string::npos);
        QVERIFY(logged.find("hunter2") == std::string::npos);
        QVERIFY(output().find("hunter2") == std::string::npos);
        const QString saved = dir.filePath("WorldLis.mud");
        QVERIFY(host->doc.OnSaveDocument(saved.toStdString()));
        // Both the saved file and its .json companion are searched.
        const std::string file = fileText(saved) + fileText(saved + ".json");
        // The placeholder is saved, not the password.
        QVERIFY(file.find("@{password}") != std::string::npos);
        QVERIFY(file.find("hunter2") == std::string::npos);
    }

    void withoutAKeychainThePlayerIsAskedAndToldOnce() {
        host->hasKeychain = false;
        CWorld* w = world();
        connect(w);
        QTRY_VERIFY_WITH_TIMEOUT(serverGot("connect bob typed-pw\r\nlook"), 5000);
        QCOMPARE(host->asked.size(), std::size_t(1));
        QCOMPARE(host->asked[0].first, std::string("Loop"));
        // Nothing could keep it: the box is not offered.
        QCOMPARE(host->asked[0].second, false);
        const std::string why = "The password is asked for because no keychain";
        QVERIFY(output().find(why) != std::string::npos);
        view->OnDisconnect();
        // Closing the first client leaves the server with none, so the next connect waits for
        // exactly one again.
        server->closeClient();
        connect(w);
        QTRY_COMPARE_WITH_TIMEOUT(host->asked.size(), std::size_t(2), 5000);
        const std::string shown = output();
        // First and last match fall at the same place: the explanation is shown once over both
        // connects, though the question is asked each time.
        QCOMPARE(shown.find(why), shown.rfind(why));
        QVERIFY(shown.find("typed-pw") == std::string::npos);
    }

    void aCancelledQuestionSendsNothing() {
        host->hasKeychain = false;
        host->answer.reset();
        connect(world());
        QTRY_VERIFY_WITH_TIMEOUT(
            output().find("No password given: the connect text was not sent.") !=
                std::string::npos,
            5000);
        QVERIFY(!serverGot("connect bob"));
        // The link stays open although the connect text was withheld.
        QVERIFY(view->socket()->IsConnected());
    }
};

TARN_WIDGET_TEST(KeychainLoginTest)
#include "KeychainLoginTest.moc"
