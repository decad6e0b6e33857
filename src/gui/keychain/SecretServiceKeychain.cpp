#include "keychain/SecretServiceKeychain.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>

namespace {

QString EntryName(const KeychainKey& key) {
    const std::string name = KeychainEntryName(key);
    // World names are the world list's bytes; the keychain takes text, and
    // Latin-1 gives every byte a character of its own.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// What the keychain's own answer leaves unsaid. The Secret Service library
// reports a missing bus as a plain failure, and a locked collection whose
// unlock prompt went unanswered as "not found"; the service itself tells
// which it was.
KeychainResult ServiceState(KeychainResult answered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return KeychainResult::NoKeychain;
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return KeychainResult::NoKeychain;
    if (!names->isServiceRegistered(kSecrets).value()) {
        const QDBusReply<QStringList> startable = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")));
        if (!startable.isValid() || !startable.value().contains(kSecrets))
            return KeychainResult::NoKeychain;
        return answered;
    }
    QDBusInterface collection(kSecrets, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                              QStringLiteral("org.freedesktop.Secret.Collection"), bus);
    const QVariant locked = collection.property("Locked");
    if (locked.isValid() && locked.toBool())
        return KeychainResult::Locked;
    return answered;
}

KeychainResult ResultOf(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return KeychainResult::Ok;
    case QKeychain::EntryNotFound:
        return ServiceState(KeychainResult::NotFound);
    case QKeychain::NoBackendAvailable:
        return KeychainResult::NoKeychain;
    case QKeychain::AccessDeniedByUser:
        return KeychainResult::Refused;
    default:
        break;
    }
    return ServiceState(KeychainResult::Refused);
}

void Wipe(QByteArray& bytes) {
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.detach();
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(QString service) : m_service(std::move(service)) {}

KeychainResult SecretServiceKeychain::run(QKeychain::Job& job) {
    job.setAutoDelete(false);
    // A keychain that cannot be reached must never send the password to a
    // plain settings file instead.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ResultOf(job);
}

KeychainResult SecretServiceKeychain::Store(const KeychainKey& key, std::string_view password) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(EntryName(key));
    // The bytes as they are: the connect text they are filled into is bytes.
    QByteArray bytes(password.data(), static_cast<qsizetype>(password.size()));
    job.setBinaryData(bytes);
    Wipe(bytes);
    return run(job);
}

KeychainResult SecretServiceKeychain::Read(const KeychainKey& key, SecretText& password) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(EntryName(key));
    const KeychainResult result = run(job);
    if (result == KeychainResult::Ok) {
        QByteArray bytes = job.binaryData();
        password = SecretText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        Wipe(bytes);
    }
    return result;
}

KeychainResult SecretServiceKeychain::Remove(const KeychainKey& key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(EntryName(key));
    return run(job);
}
