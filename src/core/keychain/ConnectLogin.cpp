/*
 * Gets the password used for connecting: from the keychain when it answers, otherwise by asking
 * the player. Notices are given once per reason, and the answer can optionally be stored back in
 * the keychain.
 */
#include "keychain/ConnectLogin.h"

// Ok and NotFound are ordinary outcomes and produce no line; insert fails for a reason already
// told.
std::string KeychainNotices::Once(KeychainResult reason) {
    if (reason == KeychainResult::Ok || reason == KeychainResult::NotFound)
        return {};
    if (!m_told.insert(reason).second)
        return {};
    return "%%% The password is asked for because " + KeychainResultText(reason) +
           "; it is never written to a file.\n";
}

std::optional<SecretText> PasswordForConnect(Keychain* keychain, const KeychainKey& key,
                                             PasswordAsker& asker, KeychainNotices& notices,
                                             std::vector<std::string>& lines) {
    // With no keychain, the read result stays NoKeychain, which is then told like any failed read.
    KeychainResult read = KeychainResult::NoKeychain;
    if (keychain) {
        SecretText password;
        read = keychain->Read(key, password);
        if (read == KeychainResult::Ok)
            return password;
    }
    if (std::string why = notices.Once(read); !why.empty())
        lines.push_back(std::move(why));
    // Only a keychain that answered can take the password now; a locked or
    // refusing one would fail again, and the box would promise what it
    // cannot keep.
    const bool canRemember = read == KeychainResult::NotFound;
    auto answer = asker.askPassword(key.world, canRemember);
    if (!answer) {
        lines.push_back("%%% No password given: the connect text was not sent.\n");
        return std::nullopt;
    }
    // canRemember is true only after keychain->Read returned NotFound, so keychain is non-null
    // here. A failed store is reported, but the password is still returned.
    if (answer->remember && canRemember) {
        const KeychainResult stored = keychain->Store(key, answer->password.view());
        if (stored != KeychainResult::Ok)
            lines.push_back("%%% The password could not be kept in the keychain: " +
                            KeychainResultText(stored) + ".\n");
    }
    return std::move(answer->password);
}
