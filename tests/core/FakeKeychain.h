/*
 * Keeps keychain entries in a map keyed by KeychainEntryName(key). Every call increments calls,
 * refused ones included. Any state other than Ok makes each method return that state without
 * touching entries.
 */
#pragma once

#include "keychain/Keychain.h"

#include <map>
#include <string>

// A keychain in memory. `state` other than Ok makes every call answer that
// (no keychain, locked, refused) and change nothing.
class FakeKeychain : public Keychain {
public:
    KeychainResult Store(const KeychainKey& key, std::string_view password) override {
        ++calls;
        if (state != KeychainResult::Ok)
            return state;
        entries[KeychainEntryName(key)] = std::string(password);
        return KeychainResult::Ok;
    }
    KeychainResult Read(const KeychainKey& key, SecretText& password) override {
        ++calls;
        if (state != KeychainResult::Ok)
            return state;
        const auto it = entries.find(KeychainEntryName(key));
        if (it == entries.end())
            return KeychainResult::NotFound;
        password = SecretText(it->second);
        return KeychainResult::Ok;
    }
    KeychainResult Remove(const KeychainKey& key) override {
        ++calls;
        if (state != KeychainResult::Ok)
            return state;
        // An erase count of zero means the entry was missing and turns into NotFound.
        return entries.erase(KeychainEntryName(key)) ? KeychainResult::Ok
                                                     : KeychainResult::NotFound;
    }

    KeychainResult state = KeychainResult::Ok;
    std::map<std::string, std::string> entries;
    int calls = 0;
};
