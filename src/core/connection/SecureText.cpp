#include "connection/SecureText.h"

namespace SecureLine {

std::string Established(const std::string& protocol, const std::string& cipher,
                        bool trustedByPlayer) {
    return "%%% Secure connection: " + protocol + ", " + cipher +
           (trustedByPlayer ? "; the server's certificate is one you chose to trust.\n" : ".\n");
}

std::string CertificateRefused() {
    return "%%% Not connected: the server's certificate was not accepted.\n";
}

std::string OffersTls(std::uint16_t port) {
    return "%%% This server also offers a secure connection on port " + std::to_string(port) +
           ": tick \"Secure connection\" in the world's settings and set the port to use it.\n";
}

} // namespace SecureLine
