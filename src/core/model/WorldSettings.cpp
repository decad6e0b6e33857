/*
 * Ties a world's trusted certificate to the host and port it was given for. Trust records all
 * three. TrustFor hands the fingerprint back only when both match. ForgetTrustUnlessFor drops it
 * once the world points anywhere else.
 */
#include "model/WorldSettings.h"

#include <algorithm>
#include <cctype>

namespace {

// Host names compare without regard to ASCII case, as the name system does.
bool SameHost(std::string_view a, std::string_view b) {
    // std::equal over two full ranges is false when the lengths differ, so "host" never matches
    // "host.example". Only ASCII letters are folded.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string WorldSettings::TrustFor(std::string_view host, int port) const {
    if (trustedCertificate.empty() || trustedHost.empty() || trustedPort != port ||
        !SameHost(trustedHost, host))
        return {};
    return trustedCertificate;
}

void WorldSettings::Trust(std::string fingerprint, std::string host, int port) {
    trustedCertificate = std::move(fingerprint);
    trustedHost = std::move(host);
    trustedPort = port;
}

void WorldSettings::ForgetTrust() {
    trustedCertificate.clear();
    trustedHost.clear();
    trustedPort = 0;
}

void WorldSettings::ForgetTrustUnlessFor(std::string_view host, int port) {
    if (!trustedCertificate.empty() && TrustFor(host, port).empty())
        ForgetTrust();
}

void WorldSettings::DecideTls(bool on) {
    tls = on;
    tlsUnknown = false;
}
