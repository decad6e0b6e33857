#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The status lines of secure connections and of what a server says about
// itself, each starting with three percent signs like the other status
// lines of a connection.
namespace SecureLine {
// After the connected line: the TLS version and cipher, and who vouches for
// the server's certificate: an authority the system trusts, or the player
// (`trustedByPlayer`), whose trusted certificate may since have expired
// (`expiredOn`, the date it did; empty when it has not).
std::string Established(const std::string& protocol, const std::string& cipher,
                        bool trustedByPlayer, const std::string& expiredOn = {});
// The player did not accept the server's certificate; no retry follows.
// `changed`: it was not the certificate the player had chosen to trust.
std::string CertificateRefused(bool changed = false);
// On a plain connection, once per world, when the server's MSSP data names a
// TLS port.
std::string OffersTls(std::uint16_t port);
// A series of attempts that never connected was ended by the player.
std::string RetryingStopped();
// The world's settings could not be read, the player was asked whether to
// connect without encryption, and declined.
std::string NotConnectedInClear();

// "%%% Error Connecting: ..." for an attempt that failed, as
// StatusLine::ConnectFailed, and for the TLS codes of SocketError with
// `reason`, the TLS library's own words for a failed handshake (may be
// empty), and `timeoutMs`, the handshake's time limit.
std::string ConnectFailed(int code, std::string_view reason, int timeoutMs);
// Whether another attempt could do better: not when the server does not
// speak TLS on the port, nor when this system cannot make TLS links.
bool WorthRetrying(int code);
} // namespace SecureLine

// The TLS library's reasons for a failed handshake, each as the words after
// its last "::" or ":" ("error:0A00010B:SSL routines::wrong version number"
// -> "wrong version number"), and whether they mean that the server
// answered with something that is not TLS at all.
std::string HandshakeReason(std::string_view libraryText);
bool ServerSpeaksNoTls(std::string_view reason);
