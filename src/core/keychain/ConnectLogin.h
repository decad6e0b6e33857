#pragma once

#include "keychain/Keychain.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// Asks the player for a password when the keychain has none to give: a masked
// field, and "Remember in the keychain", which can be ticked only when the
// keychain could keep it.
class PasswordAsker {
public:
    struct Answer {
        SecretText password;
        bool remember = false;
    };
    virtual ~PasswordAsker() = default;
    // Null when the player cancels.
    virtual std::optional<Answer> askPassword(const std::string& world, bool canRemember) = 0;
};

// Each reason the keychain could not help is told once a run, not at every
// connect.
class KeychainNotices {
public:
    // The status line telling why the password is asked for, the first time
    // for this reason; empty afterwards and for reasons that need no telling.
    std::string Once(KeychainResult reason);

private:
    std::set<KeychainResult> m_told;
};

// The password for connecting to a world: from the keychain, or else asked
// for (and remembered there when the player ticks it and it can be). Status
// lines for the world's output are added to `lines`. Null when the player
// gave none. `keychain` may be null: there is none at all.
std::optional<SecretText> PasswordForConnect(Keychain* keychain, const KeychainKey& key,
                                             PasswordAsker& asker, KeychainNotices& notices,
                                             std::vector<std::string>& lines);
