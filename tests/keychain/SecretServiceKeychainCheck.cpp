// The keychain against a real Secret Service: gnome-keyring-daemon, started
// unlocked by this test on the private session bus that dbus-run-session
// gives it, with its keyrings in a folder of its own.
#include "keychain/SecretServiceKeychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Two keys that differ only in the world name, with the same host and port, so Rename in
// storeReadRenameRemove moves an entry between them.
const KeychainKey kZork{"Zork", "zork.example", 4000};
const KeychainKey kZork2{"Zork II", "zork.example", 4000};
} // namespace

// QtTest runs these slots in declaration order after initTestCase. aLockedKeychainSaysSo locks the
// login collection and never unlocks it, so it has to stay after the tests that need an open
// keychain.
class SecretServiceKeychainCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void storeReadRenameRemove();
    void bytesComeBackAsTheyWent();
    void aLockedKeychainSaysSo();
    void noSessionBusMeansNoKeychain();

private:
    // Set when TARN_KEYCHAIN_ABSENT is present; such a run runs only noSessionBusMeansNoKeychain,
    // and every other run skips that test instead.
    bool m_absentRun = false;
    // Holds the daemon's home and XDG folders; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_home;
    // Unique per run, so entries of an earlier run cannot answer.
    QString m_service;
};

void SecretServiceKeychainCheck::initTestCase() {
    m_absentRun = qEnvironmentVariableIsSet("TARN_KEYCHAIN_ABSENT");
    // The process id makes the name differ per run, e.g. pid 4242 gives "Tarn32 check 4242".
    m_service = QStringLiteral("Tarn32 check %1").arg(QCoreApplication::applicationPid());
    // The absent run returns before touching the session bus or starting any daemon.
    if (m_absentRun)
        return;
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("gnome-keyring-daemon is not installed (scripts/setup.sh installs gnome-keyring)");
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no private session bus: run under dbus-run-session (ctest does)");
    QVERIFY(m_home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each of the four variables gets its own owner-only subfolder, so the daemon's keyrings and
    // runtime files stay out of the real home; the XDG base directory rules expect mode 0700 for
    // XDG_RUNTIME_DIR.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
        const QString dir = m_home.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), dir);
    }
    // With --daemonize the started process forks and exits, so waitForFinished below returns while
    // the daemon keeps running.
    QProcess daemon;
    daemon.setProcessEnvironment(env);
    // The daemon it leaves behind keeps its output channels.
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                  QStringLiteral("--daemonize")});
    QVERIFY2(daemon.waitForStarted(10000), "gnome-keyring-daemon did not start");
    // --unlock reads the new login keyring's password from standard input.
    daemon.write("keyring check");
    // Closing the write channel gives the daemon end of input, ending the password it reads.
    daemon.closeWriteChannel();
    QVERIFY2(daemon.waitForFinished(20000), "gnome-keyring-daemon did not daemonize");
    QCOMPARE(daemon.exitCode(), 0);
    // Polls for up to ten seconds until the Secret Service name appears on the bus, since the
    // daemonized process can register it after its parent has exited.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.freedesktop.secrets")),
                             10000);
}

void SecretServiceKeychainCheck::storeReadRenameRemove() {
    if (m_absentRun)
        QSKIP("this run has no session bus");
    SecretServiceKeychain keychain(m_service);
    SecretText got;
    // The first Read must be NotFound: the keyring is new and the service name is unique to this
    // run.
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::NotFound);
    QCOMPARE(keychain.Store(kZork, "hunter2"), KeychainResult::Ok);
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::Ok);
    // SecretText is compared as raw bytes through its view and size.
    QCOMPARE(QByteArray(got.view().data(), qsizetype(got.size())), QByteArray("hunter2"));
    // Storing again replaces.
    QCOMPARE(keychain.Store(kZork, "correct horse"), KeychainResult::Ok);
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::Ok);
    QCOMPARE(QByteArray(got.view().data(), qsizetype(got.size())), QByteArray("correct horse"));
    // Another port is another entry.
    QCOMPARE(keychain.Read({"Zork", "zork.example", 4001}, got), KeychainResult::NotFound);

    // After Rename the old key finds nothing and the new key holds the replaced password.
    QCOMPARE(keychain.Rename(kZork, kZork2), KeychainResult::Ok);
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::NotFound);
    QCOMPARE(keychain.Read(kZork2, got), KeychainResult::Ok);
    QCOMPARE(QByteArray(got.view().data(), qsizetype(got.size())), QByteArray("correct horse"));

    QCOMPARE(keychain.Remove(kZork2), KeychainResult::Ok);
    QCOMPARE(keychain.Read(kZork2, got), KeychainResult::NotFound);
    // Renaming an entry that is gone reports NotFound rather than Ok.
    QCOMPARE(keychain.Rename(kZork2, kZork), KeychainResult::NotFound);
}

void SecretServiceKeychainCheck::bytesComeBackAsTheyWent() {
    if (m_absentRun)
        QSKIP("this run has no session bus");
    SecretServiceKeychain keychain(m_service);
    // 8-bit world names and passwords with UTF-8 and stray high bytes.
    const KeychainKey key{"W\xe9lt/\xff", "h", 1};
    // Holds a valid UTF-8 pair, a lone 0xff and a 0x01 byte; comparing the whole std::string
    // checks that nothing was re-encoded or cut short.
    const std::string password = "p\xc3\xa4ss \xff\x01";
    QCOMPARE(keychain.Store(key, password), KeychainResult::Ok);
    SecretText got;
    QCOMPARE(keychain.Read(key, got), KeychainResult::Ok);
    QCOMPARE(std::string(got.view()), password);
    // Removing the entry keeps it from being found by later tests.
    QCOMPARE(keychain.Remove(key), KeychainResult::Ok);
}

void SecretServiceKeychainCheck::aLockedKeychainSaysSo() {
    if (m_absentRun)
        QSKIP("this run has no session bus");
    SecretServiceKeychain keychain(m_service);
    // Storing first means the Read below finds an entry in a collection that is now locked.
    QCOMPARE(keychain.Store(kZork, "hunter2"), KeychainResult::Ok);
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"),
                           QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    // Lock takes a list of object paths; the login collection is the one that --unlock created.
    QDBusMessage locked = service.call(
        QStringLiteral("Lock"),
        QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))}));
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));
    // Unlocking would need the player at a prompt, which no one answers
    // here.
    SecretText got;
    // Read must report Locked and leave the output empty, not answer NotFound.
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::Locked);
    QVERIFY(got.empty());
}

void SecretServiceKeychainCheck::noSessionBusMeansNoKeychain() {
    if (!m_absentRun)
        QSKIP("runs on its own, without a session bus (TARN_KEYCHAIN_ABSENT)");
    SecretServiceKeychain keychain(m_service);
    SecretText got;
    // Without a bus every call reports NoKeychain instead of failing in some other way.
    QCOMPARE(keychain.Read(kZork, got), KeychainResult::NoKeychain);
    QCOMPARE(keychain.Store(kZork, "hunter2"), KeychainResult::NoKeychain);
    QCOMPARE(keychain.Remove(kZork), KeychainResult::NoKeychain);
}

QTEST_MAIN(SecretServiceKeychainCheck)
#include "SecretServiceKeychainCheck.moc"
