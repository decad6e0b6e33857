#pragma once

// Socket error codes as the connection reports them, and their texts. The
// codes are those of the old sockets layer, so that status lines read the
// same everywhere; the GUI maps the platform's errors onto them.
namespace SocketError {
constexpr int None = 0;
constexpr int AccessDenied = 10013;
constexpr int TooManyFiles = 10024;
constexpr int NotSupported = 10045;
constexpr int AddressInUse = 10048;
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionAborted = 10053;
constexpr int ConnectionReset = 10054;
constexpr int NoBufferSpace = 10055;
constexpr int TimedOut = 10060;
constexpr int Refused = 10061;
constexpr int HostUnreachable = 10065;
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002;
constexpr int NoRecovery = 11003;
constexpr int LookupFailure = 11004;
// Failures of a secure (TLS) link, which the old sockets layer never had;
// a retry treats them like a refused connection, except where
// SecureLine::WorthRetrying says otherwise.
constexpr int TlsHandshakeFailed = 20001;
constexpr int TlsTimedOut = 20002;
constexpr int TlsUnavailable = 20003;
// The server answered the handshake with something that is not TLS: it
// speaks plain text on this port. Retrying cannot help.
constexpr int TlsNotOffered = 20004;
// A failure with no counterpart among the codes; its text is "Unknown".
constexpr int Other = -1;
} // namespace SocketError

// The text for a code; "Unknown" for any code not in the table.
const char* ErrorText(int code);
