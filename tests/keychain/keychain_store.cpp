// Puts a world's password into the desktop's keychain the way the client
// keeps it, for the whole-program checks: keychain_store WORLD HOST PORT,
// the password on standard input. Exit status 0 when the keychain took it.
#include "keychain/SecretServiceKeychain.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: keychain_store WORLD HOST PORT < password\n");
        return 2;
    }
    std::string password((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
    SecretServiceKeychain keychain;
    const KeychainResult result =
        keychain.Store({argv[1], argv[2], std::atoi(argv[3])}, password);
    WipeString(password);
    if (result != KeychainResult::Ok) {
        std::fprintf(stderr, "keychain_store: %s\n", KeychainResultText(result).c_str());
        return 1;
    }
    return 0;
}
