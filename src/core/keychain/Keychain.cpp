/*
 * Provides keychain entry names, player-facing result text, and Copy and Rename built from the
 * Read, Store and Remove that each keychain implementation supplies.
 */
#include "keychain/Keychain.h"

// For world "bob" on localhost port 4000, this gives "localhost:4000/bob".
std::string KeychainEntryName(const KeychainKey& key) {
    return key.host + ':' + std::to_string(key.port) + '/' + key.world;
}

std::string KeychainResultText(KeychainResult result) {
    switch (result) {
    case KeychainResult::Ok:
        return "the keychain answered";
    case KeychainResult::NotFound:
        return "the keychain holds no password for this world";
    case KeychainResult::NoKeychain:
        return "no keychain (Secret Service) is running";
    case KeychainResult::Locked:
        return "the keychain is locked";
    case KeychainResult::Refused:
        return "the keychain refused";
    }
    return "the keychain refused";
}

KeychainResult Keychain::Copy(const KeychainKey& from, const KeychainKey& to) {
    if (from == to)
        return KeychainResult::Ok;
    SecretText password;
    if (const KeychainResult read = Read(from, password); read != KeychainResult::Ok)
        return read;
    return Store(to, password.view());
}

KeychainResult Keychain::Rename(const KeychainKey& from, const KeychainKey& to) {
    // This check is needed: with equal keys Copy returns Ok, and Remove would then delete the only
    // entry.
    if (from == to)
        return KeychainResult::Ok;
    if (const KeychainResult copied = Copy(from, to); copied != KeychainResult::Ok)
        return copied;
    return Remove(from);
}
