#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a player needs to judge a server's certificate that the system's
// authorities do not vouch for, and what the client does about it. The GUI
// reads the certificate and the TLS library's verdict into
// CertificateFacts; everything from there on is decided here.

enum class CertificateProblem {
    SelfSigned,    // signed by itself
    Expired,       // past its end
    NotYetValid,   // before its start
    WrongHost,     // made out for other names
    UnknownIssuer, // signed by an authority the system does not know
    Revoked,
    Other, // see CertificateFacts::otherProblems
};

struct CertificateFacts {
    std::string subject; // "CN=mud.example.org, O=Example"
    std::string issuer;
    std::string validFrom; // "2026-12-17 01:24 UTC"
    std::string validUntil;
    std::string sha256;             // FormatFingerprint of the certificate's DER bytes' digest
    std::vector<std::string> names; // the host names it is made out for
    std::vector<CertificateProblem> problems;
    // The library's own words for problems without words here.
    std::vector<std::string> otherProblems;
};

enum class CertificateVerdict {
    Accept,     // connect
    Ask,        // problems, and no trust yet: the player decides
    AskChanged, // the world trusts another certificate: the player decides
};

// `trusted` is the world's stored fingerprint (empty: none); `approvedOnce`
// the fingerprint the player accepted for this connection only. A trusted
// world whose certificate has changed is asked about even when the
// certificate is otherwise sound: the player chose to pin this world.
CertificateVerdict JudgeCertificate(const CertificateFacts& facts, std::string_view trusted,
                                    std::string_view approvedOnce);

// Fingerprints compare without regard to case, colons and spaces.
bool SameFingerprint(std::string_view a, std::string_view b);
// Raw digest bytes as upper-case hex pairs between colons ("AB:01:...").
std::string FormatFingerprint(std::string_view digest);

// One problem in plain words, for the host the player asked for.
std::string CertificateProblemText(CertificateProblem problem, const CertificateFacts& facts,
                                   std::string_view host);

// The question put to the player.
struct CertificateQuestion {
    std::string title;
    std::string heading;               // what happened, one or two sentences
    std::vector<std::string> problems; // each problem in plain words
    // "Subject", "Issuer", "Valid from", "Valid until", "SHA-256 fingerprint"
    // and, for a changed certificate, "Trusted fingerprint", with their
    // values.
    std::vector<std::pair<std::string, std::string>> details;
    std::string advice;
    std::string cancelButton; // "Cancel", the default
    std::string onceButton;   // "Connect This Time"
    std::string alwaysButton; // "Always Trust for <world>"
    // The certificate is not the one the player trusts. The question must
    // not look like the first one: its own title, both fingerprints first,
    // and "Always Trust" only after the player has ticked `confirmTrust`.
    bool changed = false;
    std::string confirmTrust;
};
CertificateQuestion AskAboutCertificate(const CertificateFacts& facts, CertificateVerdict verdict,
                                        std::string_view worldName, std::string_view host,
                                        std::uint16_t port, std::string_view trusted);

// The player's answer.
enum class CertificateChoice { Cancel, ConnectOnce, AlwaysTrust };
