#pragma once

#include <cstdint>
#include <string>

// The status lines of secure connections and of what a server says about
// itself, each starting with three percent signs like the other status
// lines of a connection.
namespace SecureLine {
// After the connected line: the TLS version and cipher, and whether the
// certificate is one the player chose to trust rather than one the system's
// authorities vouch for.
std::string Established(const std::string& protocol, const std::string& cipher,
                        bool trustedByPlayer);
// The player did not accept the server's certificate; no retry follows.
std::string CertificateRefused();
// On a plain connection, once per world, when the server's MSSP data names a
// TLS port.
std::string OffersTls(std::uint16_t port);
} // namespace SecureLine
