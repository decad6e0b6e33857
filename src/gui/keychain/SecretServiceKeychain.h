#pragma once

#include "keychain/Keychain.h"

#include <QString>

namespace QKeychain {
class Job;
}

// The desktop's Secret Service keychain. Each call waits for the keychain's
// answer in a local event loop (an unlock prompt included), so the core sees
// a plain synchronous keychain. Nothing ever falls back to a file.
class SecretServiceKeychain : public Keychain {
public:
    // `service` names the program's entries in the keychain.
    explicit SecretServiceKeychain(QString service = QStringLiteral("Tarn32"));

    KeychainResult Store(const KeychainKey& key, std::string_view password) override;
    KeychainResult Read(const KeychainKey& key, SecretText& password) override;
    KeychainResult Remove(const KeychainKey& key) override;

private:
    KeychainResult run(QKeychain::Job& job);

    QString m_service;
};
