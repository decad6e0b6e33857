#pragma once

#include "keychain/SecretText.h"

#include <string>
#include <string_view>

// Which world a password belongs to. A world's name alone would hand the
// password to whatever server the world is pointed at later; its host and
// port alone would mix up two characters on one game.
struct KeychainKey {
    std::string world;
    std::string host;
    int port = 0;

    bool operator==(const KeychainKey&) const = default;
};

// The name of the keychain entry: "host:port/world". A host holds no "/",
// so the name reads back unambiguously whatever the world is called.
std::string KeychainEntryName(const KeychainKey& key);

enum class KeychainResult {
    Ok,
    NotFound,   // the keychain works but holds no password for the key
    NoKeychain, // no keychain service is running
    Locked,     // the keychain is there but locked
    Refused,    // the keychain (or the player at its prompt) said no
};

// The reason, for messages to the player: "no keychain is running".
std::string KeychainResultText(KeychainResult result);

// The desktop's keychain, as the core sees it. Implementations answer
// synchronously.
class Keychain {
public:
    virtual ~Keychain() = default;

    virtual KeychainResult Store(const KeychainKey& key, std::string_view password) = 0;
    // Fills `password` only on Ok.
    virtual KeychainResult Read(const KeychainKey& key, SecretText& password) = 0;
    virtual KeychainResult Remove(const KeychainKey& key) = 0;

    // The keychain has no rename of its own: the password is stored under the
    // new key before the old entry goes, so a failure halfway loses nothing.
    KeychainResult Rename(const KeychainKey& from, const KeychainKey& to);
    KeychainResult Copy(const KeychainKey& from, const KeychainKey& to);
};
