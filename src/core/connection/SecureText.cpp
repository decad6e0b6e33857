/*
 * Builds the "%%%" status lines for secure connections and turns the TLS library's error text into
 * short reasons. ConnectFailed chooses its text by socket code and falls back to ErrorText for any
 * code it does not handle itself. HandshakeReason splits the library's queued errors apart, and
 * ReasonOf cuts each one down to its trailing words. ServerSpeaksNoTls then looks for known
 * phrases in the result, ignoring case.
 */
#include "connection/SecureText.h"

#include "connection/SocketErrors.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace SecureLine {

std::string Established(const std::string& protocol, const std::string& cipher,
                        bool trustedByPlayer, const std::string& expiredOn) {
    std::string line = "%%% Secure connection: " + protocol + ", " + cipher;
    // When the system's authorities vouch for the certificate, expiredOn is not used at all.
    if (!trustedByPlayer)
        return line + "; the certificate is vouched for by an authority this system trusts.\n";
    line += "; the server's certificate is one you chose to trust";
    if (!expiredOn.empty())
        line += ", and it expired on " + expiredOn;
    return line + ".\n";
}

std::string CertificateRefused(bool changed) {
    if (changed)
        return "%%% Not connected: the server's certificate had changed, and the new one was "
               "not accepted.\n";
    return "%%% Not connected: the server's certificate was not accepted.\n";
}

std::string OffersTls(std::uint16_t port) {
    return "%%% This server also offers a secure connection on port " + std::to_string(port) +
           ": tick \"Secure connection\" in the world's settings and set the port to use it.\n";
}

std::string RetryingStopped() { return "%%% Retrying stopped.\n"; }

std::string NotConnectedInClear() {
    return "%%% Not connected: whether this world uses a secure connection could not be read "
           "from its settings.\n";
}

std::string ConnectFailed(int code, std::string_view reason, int timeoutMs) {
    std::string text;
    switch (code) {
    case SocketError::TlsTimedOut: {
        // The limit is rounded up to whole seconds, at least one: 1500 ms gives "2 seconds", 1000
        // ms gives "1 second", and 0 ms gives "1 second".
        const int seconds = std::max(1, (timeoutMs + 999) / 1000);
        text = "The secure (TLS) handshake did not finish within " + std::to_string(seconds) +
               (seconds == 1 ? " second" : " seconds");
        break;
    }
    case SocketError::TlsHandshakeFailed:
        // With no words from the library, the code's table text is used instead.
        text = reason.empty() ? ErrorText(code)
                              : "The secure (TLS) handshake failed: " + std::string(reason);
        break;
    default:
        text = ErrorText(code);
        break;
    }
    return "%%% Error Connecting: " + text + "\n";
}

bool WorthRetrying(int code) {
    // Every other code, including ones not in the table, counts as worth another attempt.
    return code != SocketError::TlsNotOffered && code != SocketError::TlsUnavailable;
}

} // namespace SecureLine

namespace {

std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// "error:0A00010B:SSL routines::wrong version number" -> "wrong version
// number"; a text of another shape is kept whole.
std::string ReasonOf(std::string_view error) {
    // Text without "error:" is kept whole, only trimmed.
    if (error.find("error:") == std::string_view::npos)
        return Trimmed(error);
    const std::size_t colons = error.rfind("::");
    // Without "::" the reason starts after the last colon: "error:X:bad record" gives "bad
    // record". Such a colon always exists, since "error:" has one.
    const std::size_t at = colons != std::string_view::npos ? colons + 2 : error.rfind(':') + 1;
    return Trimmed(error.substr(at));
}

} // namespace

std::string HandshakeReason(std::string_view text) {
    // The library may queue several errors, joined with ", ": the first is
    // the cause, the later ones how the failure travelled up ("record layer
    // failure"); each reason is kept once.
    constexpr std::string_view kNext = ", error:";
    // Each pass takes the text up to the next ", error:", then skips just the ", " so the next
    // entry starts at "error:". For example, "error:A:x::bad mac, error:B:x::record layer failure"
    // gives "bad mac, record layer failure".
    std::string reasons;
    for (;;) {
        const std::size_t next = text.find(kNext);
        const std::string reason = ReasonOf(text.substr(0, next));
        // The check searches the joined text, so a reason found anywhere in it, even inside a
        // longer reason, is not added again.
        if (!reason.empty() && reasons.find(reason) == std::string::npos)
            reasons += (reasons.empty() ? "" : ", ") + reason;
        if (next == std::string_view::npos)
            break;
        text.remove_prefix(next + 2);
    }
    return reasons;
}

bool ServerSpeaksNoTls(std::string_view reason) {
    // What the TLS library says when the first bytes from the server are no
    // TLS record: text of a plain game, or an HTTP answer.
    static constexpr std::array<std::string_view, 4> kNotTls = {
        "wrong version number", "packet length too long", "http request", "unknown protocol"};
    // Matching works on a lowercased copy, so "Wrong Version Number" is found as well.
    std::string lower(reason);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::any_of(kNotTls.begin(), kNotTls.end(), [&](std::string_view s) {
        return lower.find(s) != std::string::npos;
    });
}
