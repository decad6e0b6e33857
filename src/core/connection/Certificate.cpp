/*
 * Turns a certificate's facts into a connect-or-ask verdict and into the question the player sees.
 * Fingerprints are compared through FingerprintDigits, so "ab:01" and "AB 01" are equal, and shown
 * through FormatFingerprint. AskAboutCertificate builds its problem list from
 * CertificateProblemText and the library's own texts. It also orders the details so that a changed
 * certificate shows both fingerprints first.
 */
#include "connection/Certificate.h"

#include "connection/UntrustedText.h"
#include "editors/FieldText.h"

#include <algorithm>
#include <cctype>

namespace {

// Keeps the hex digits in upper case and drops colons and spaces, so "ab:0 1" gives "AB01". Any
// other character makes the whole text "?".
std::string FingerprintDigits(std::string_view text) {
    std::string out;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (c != ':' && c != ' ')
            return "?"; // never equal to a fingerprint
    return out;
}

// Joins the names as "a, b and c". Two names give "a and b", and one name stands alone.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " and " : ", ";
        out += UntrustedText(names[i]);
    }
    return out;
}

} // namespace

// An empty or unreadable first fingerprint matches nothing, so two empty texts are not the same.
// An unreadable second one gives "?", which cannot equal a valid x.
bool SameFingerprint(std::string_view a, std::string_view b) {
    const std::string x = FingerprintDigits(a);
    return !x.empty() && x != "?" && x == FingerprintDigits(b);
}

// Each byte becomes two digits from its high and low nibble. The bytes 0xAB and 0x01 give "AB:01",
// and an empty digest gives an empty text.
std::string FormatFingerprint(std::string_view digest) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const auto b = static_cast<unsigned char>(digest[i]);
        if (i > 0)
            out += ':';
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The order is what decides. A one-time approval wins first. A pinned fingerprint then decides
// alone, so a matching pin accepts even a certificate with problems, and any other certificate
// asks as changed. Only an unpinned world falls back to the problem list.
CertificateVerdict JudgeCertificate(const CertificateFacts& facts, std::string_view trusted,
                                    std::string_view approvedOnce) {
    if (!approvedOnce.empty() && SameFingerprint(facts.sha256, approvedOnce))
        return CertificateVerdict::Accept;
    if (!trusted.empty())
        return SameFingerprint(facts.sha256, trusted) ? CertificateVerdict::Accept
                                                      : CertificateVerdict::AskChanged;
    return facts.problems.empty() ? CertificateVerdict::Accept : CertificateVerdict::Ask;
}

std::string CertificateProblemText(CertificateProblem problem, const CertificateFacts& facts,
                                   std::string_view host) {
    switch (problem) {
    case CertificateProblem::SelfSigned:
        return "It is signed by itself, not by an authority this system trusts, so nothing "
               "vouches that it belongs to the game.";
    case CertificateProblem::Expired:
        return "It expired on " + facts.validUntil + ".";
    case CertificateProblem::NotYetValid:
        return "It is not valid before " + facts.validFrom +
               " (or this computer's clock is wrong).";
    case CertificateProblem::WrongHost:
        return facts.names.empty() ? "It names no host, so it cannot be shown to belong to " +
                                         std::string(host) + "."
                                   : "It is made out for " + JoinNames(facts.names) + ", not for " +
                                         std::string(host) + ".";
    case CertificateProblem::UnknownIssuer:
        return "It was issued by an authority this system does not know (" +
               UntrustedText(facts.issuer) + ").";
    case CertificateProblem::Revoked:
        return "Its issuer has revoked it.";
    case CertificateProblem::Other:
        // Other has no words of its own and gets the generic sentence below.
        break;
    }
    return "The certificate could not be verified.";
}

CertificateQuestion AskAboutCertificate(const CertificateFacts& facts, CertificateVerdict verdict,
                                        std::string_view worldName, std::string_view host,
                                        std::uint16_t port, std::string_view trusted) {
    CertificateQuestion q;
    const std::string world = ShownText(worldName);
    const std::string where = std::string(host) + " port " + std::to_string(port);
    q.title = "Secure Connection to " + world;
    q.changed = verdict == CertificateVerdict::AskChanged;
    if (q.changed) {
        q.title = "The server's certificate has changed";
        q.heading = "The certificate of " + world + " (" + where +
                    ") is not the one you chose to trust. Nothing has been sent to the server.";
        q.advice = "A game may change its certificate when it renews it, but a different "
                   "certificate can also mean that someone is between you and the game. Ask "
                   "the game's staff for its fingerprint if you are not sure.";
    } else {
        q.heading = "The secure connection to " + world + " (" + where +
                    ") could not be verified. Nothing has been sent to the server.";
        q.advice = "Many games use a certificate of their own making. Connect only if you "
                   "trust this one: compare its fingerprint with the one the game publishes.";
    }
    // Other is skipped because its words arrive through otherProblems.
    for (CertificateProblem p : facts.problems) {
        if (p == CertificateProblem::Other)
            continue;
        q.problems.push_back(CertificateProblemText(p, facts, host));
    }
    for (const std::string& other : facts.otherProblems)
        q.problems.push_back(UntrustedText(other));
    // A changed certificate the system fully accepts would otherwise list no problem at all.
    if (q.problems.empty() && verdict == CertificateVerdict::AskChanged)
        q.problems.push_back("An authority this system trusts vouches for the new certificate; "
                             "it is not the one you trusted, though.");
    q.details = {{"Subject", UntrustedText(facts.subject)},
                 {"Issuer", UntrustedText(facts.issuer)},
                 {"Valid from", UntrustedText(facts.validFrom)},
                 {"Valid until", UntrustedText(facts.validUntil)},
                 {"SHA-256 fingerprint", facts.sha256}};
    if (q.changed) {
        // What tells the two apart comes first, side by side.
        q.details.insert(q.details.begin(), {"Trusted fingerprint", std::string(trusted)});
        // This moves the SHA-256 entry from the end to the front. The order becomes SHA-256,
        // Trusted, Subject, Issuer, Valid from, Valid until.
        std::rotate(q.details.begin(), q.details.end() - 1, q.details.end());
        q.confirmTrust = "I have checked the new fingerprint with the game and want to trust it";
    }
    q.cancelButton = "Cancel";
    q.onceButton = "Connect This Time";
    q.alwaysButton = "Always Trust for " + world;
    return q;
}
