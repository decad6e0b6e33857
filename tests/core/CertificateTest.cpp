/*
 * Checks how a server certificate is judged, described and reported. JudgeCertificate weighs the
 * certificate's problems against a fingerprint the player trusts and one approved for this attempt
 * only. The text helpers turn problems into sentences and build the question put to the player.
 * SecureLine builds the status and error lines shown in the output. Facts builds one fixed
 * certificate description whose problems and SHA-256 fingerprint vary per case.
 */
#include "connection/Certificate.h"
#include "connection/SecureText.h"
#include "connection/SocketErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using P = CertificateProblem;
using V = CertificateVerdict;

CertificateFacts Facts(std::vector<P> problems, std::string sha256 = "AB:CD:EF") {
    CertificateFacts f;
    f.subject = "CN=dune.example";
    f.issuer = "CN=dune.example";
    f.validFrom = "2026-01-01 00:00 UTC";
    f.validUntil = "2026-06-01 00:00 UTC";
    f.sha256 = std::move(sha256);
    f.names = {"dune.example", "www.dune.example", "10.0.0.1"};
    f.problems = std::move(problems);
    return f;
}

TEST(Certificate, Verdicts) {
    struct Case {
        const char* what;
        std::vector<P> problems;
        const char* trusted;
        const char* approvedOnce;
        V verdict;
    };
    // A set trusted fingerprint that does not match forces AskChanged, even for a sound
    // certificate. A one-time approval of the exact fingerprint accepts despite any problem, while
    // an approval of another fingerprint is ignored. A trusted text without hex digits can never
    // match, so it reads as changed.
    const Case cases[] = {
        {"sound, nothing pinned", {}, "", "", V::Accept},
        {"self-signed", {P::SelfSigned}, "", "", V::Ask},
        {"expired", {P::Expired}, "", "", V::Ask},
        {"self-signed, trusted (fingerprint in another spelling)",
         {P::SelfSigned},
         "ab cd ef",
         "",
         V::Accept},
        {"self-signed, accepted this time", {P::SelfSigned}, "", "AB:CD:EF", V::Accept},
        {"trusted, now another certificate", {P::SelfSigned}, "11:22:33", "", V::AskChanged},
        // The player pinned the world: a changed certificate is asked about
        // even when an authority vouches for it.
        {"trusted, now another sound certificate", {}, "11:22:33", "", V::AskChanged},
        {"changed, then accepted this time", {P::SelfSigned}, "11:22:33", "AB:CD:EF", V::Accept},
        {"accepted once for another certificate", {P::WrongHost}, "", "11:22:33", V::Ask},
        {"a trusted text that is no fingerprint", {P::SelfSigned}, "not-hex", "", V::AskChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JudgeCertificate(Facts(c.problems), c.trusted, c.approvedOnce), c.verdict);
    }
}

TEST(Certificate, FingerprintsCompareByTheirDigitsOnly) {
    // Raw digest bytes become upper-case hex pairs joined by colons.
    EXPECT_EQ(FormatFingerprint(std::string("\x00\xAB\x7F", 3)), "00:AB:7F");
    EXPECT_TRUE(SameFingerprint("00:AB:7F", "00ab7f"));
    EXPECT_TRUE(SameFingerprint("00 ab 7f", "00:AB:7F"));
    EXPECT_FALSE(SameFingerprint("00:AB:7F", "00:AB:7E"));
    // Empty or digitless texts never match, not even each other.
    EXPECT_FALSE(SameFingerprint("", ""));
    EXPECT_FALSE(SameFingerprint("zz", "zz"));
}

TEST(Certificate, EachProblemInPlainWords) {
    const CertificateFacts f = Facts({});
    const struct {
        P problem;
        const char* text;
    } cases[] = {
        {P::SelfSigned, "It is signed by itself, not by an authority this system trusts, so "
                        "nothing vouches that it belongs to the game."},
        {P::Expired, "It expired on 2026-06-01 00:00 UTC."},
        {P::NotYetValid,
         "It is not valid before 2026-01-01 00:00 UTC (or this computer's clock is wrong)."},
        {P::WrongHost,
         "It is made out for dune.example, www.dune.example and 10.0.0.1, not for mud.example."},
        {P::UnknownIssuer,
         "It was issued by an authority this system does not know (CN=dune.example)."},
        {P::Revoked, "Its issuer has revoked it."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CertificateProblemText(c.problem, f, "mud.example"), c.text);
    CertificateFacts nameless = f;
    nameless.names.clear();
    // With no names the WrongHost sentence changes form instead of listing an empty set.
    EXPECT_EQ(CertificateProblemText(P::WrongHost, nameless, "mud.example"),
              "It names no host, so it cannot be shown to belong to mud.example.");
}

TEST(Certificate, TheQuestionShowsWhatAPlayerNeeds) {
    CertificateFacts f = Facts({P::SelfSigned, P::Other});
    f.otherProblems = {"The certificate's signature is invalid"};
    // The world name arrives as Latin-1 (0xE9) and must appear as UTF-8 (C3 A9) in the title,
    // heading and trust button.
    const CertificateQuestion q =
        AskAboutCertificate(f, V::Ask, "Caf\xE9", "dune.example", 6790, "");
    EXPECT_EQ(q.title, "Secure Connection to Caf\xC3\xA9");
    EXPECT_EQ(q.heading, "The secure connection to Caf\xC3\xA9 (dune.example port 6790) could "
                         "not be verified. Nothing has been sent to the server.");
    ASSERT_EQ(q.problems.size(), 2u);
    // An Other problem takes its sentence from otherProblems, not from a fixed text.
    EXPECT_EQ(q.problems[1], "The certificate's signature is invalid");
    std::vector<std::string> labels;
    for (const auto& [label, value] : q.details)
        labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Subject", "Issuer", "Valid from", "Valid until",
                                                "SHA-256 fingerprint"}));
    EXPECT_EQ(q.details[4].second, "AB:CD:EF");
    EXPECT_EQ(q.cancelButton, "Cancel");
    EXPECT_EQ(q.onceButton, "Connect This Time");
    EXPECT_EQ(q.alwaysButton, "Always Trust for Caf\xC3\xA9");

    EXPECT_FALSE(q.changed);

    // A changed certificate does not look like the first question: a title
    // of its own, and both fingerprints first, the new one on top.
    const CertificateQuestion changed =
        AskAboutCertificate(Facts({}), V::AskChanged, "Dune", "dune.example", 6790, "11:22");
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.title, "The server's certificate has changed");
    EXPECT_NE(changed.heading.find("is not the one you chose to trust"), std::string::npos);
    ASSERT_EQ(changed.details.size(), 6u);
    EXPECT_EQ(changed.details[0],
              (std::pair<std::string, std::string>{"SHA-256 fingerprint", "AB:CD:EF"}));
    EXPECT_EQ(changed.details[1],
              (std::pair<std::string, std::string>{"Trusted fingerprint", "11:22"}));
    EXPECT_EQ(changed.details[2].first, "Subject");
    // A changed certificate also carries a confirmation text for trusting the new one.
    EXPECT_FALSE(changed.confirmTrust.empty());
    ASSERT_EQ(changed.problems.size(), 1u);
    EXPECT_NE(changed.problems[0].find("not the one you trusted"), std::string::npos);
}

TEST(Certificate, StatusLinesAndErrorTexts) {
    // The line names who vouches for the certificate, and a trusted one
    // that has since expired.
    EXPECT_EQ(SecureLine::Established("TLS 1.3", "TLS_AES_128_GCM_SHA256", false),
              "%%% Secure connection: TLS 1.3, TLS_AES_128_GCM_SHA256; the certificate is "
              "vouched for by an authority this system trusts.\n");
    EXPECT_EQ(SecureLine::Established("TLS 1.2", "ECDHE-RSA-AES128-GCM-SHA256", true),
              "%%% Secure connection: TLS 1.2, ECDHE-RSA-AES128-GCM-SHA256; the server's "
              "certificate is one you chose to trust.\n");
    EXPECT_EQ(SecureLine::Established("TLS 1.3", "C", true, "2020-01-02 00:00 UTC"),
              "%%% Secure connection: TLS 1.3, C; the server's certificate is one you chose to "
              "trust, and it expired on 2020-01-02 00:00 UTC.\n");
    EXPECT_EQ(SecureLine::OffersTls(6790),
              "%%% This server also offers a secure connection on port 6790: tick \"Secure "
              "connection\" in the world's settings and set the port to use it.\n");
    EXPECT_STRNE(ErrorText(SocketError::TlsHandshakeFailed), "Unknown");
    EXPECT_STRNE(ErrorText(SocketError::TlsUnavailable), "Unknown");
}

TEST(Certificate, FailedAttemptsKeepTheirReason) {
    struct Case {
        int code;
        std::string reason;
        int timeoutMs;
        std::string line;
        bool retry;
    };
    // The timeout is shown in whole seconds, at least 1, with the singular for 1: 300 ms reads as
    // "1 second". An empty reason falls back to ErrorText. A plain-text reply and missing TLS
    // support are not worth retrying, while timeouts and handshake failures are.
    const Case cases[] = {
        {SocketError::TlsTimedOut, "", 15000,
         "%%% Error Connecting: The secure (TLS) handshake did not finish within 15 seconds\n",
         true},
        {SocketError::TlsTimedOut, "", 300,
         "%%% Error Connecting: The secure (TLS) handshake did not finish within 1 second\n",
         true},
        {SocketError::TlsTimedOut, "", 30000,
         "%%% Error Connecting: The secure (TLS) handshake did not finish within 30 seconds\n",
         true},
        {SocketError::TlsHandshakeFailed, "unsupported protocol", 15000,
         "%%% Error Connecting: The secure (TLS) handshake failed: unsupported protocol\n", true},
        {SocketError::TlsHandshakeFailed, "", 15000,
         std::string("%%% Error Connecting: ") + ErrorText(SocketError::TlsHandshakeFailed) + "\n",
         true},
        {SocketError::TlsNotOffered, "wrong version number", 15000,
         "%%% Error Connecting: The server answered in plain text, not TLS: check the port, and "
         "whether the world should use a secure connection (TLS)\n",
         false},
        {SocketError::TlsUnavailable, "", 15000,
         "%%% Error Connecting: This system cannot make secure (TLS) connections\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SecureLine::ConnectFailed(c.code, c.reason, c.timeoutMs), c.line);
        EXPECT_EQ(SecureLine::WorthRetrying(c.code), c.retry);
    }
    // HandshakeReason drops the library's prefix and error codes and keeps the text after the last
    // colon of each error, joining several with commas. Text without codes passes unchanged.
    // ServerSpeaksNoTls is true when the reason includes wrong version number or packet length too
    // long.
    const struct {
        const char* library;
        const char* reason;
        bool noTls;
    } reasons[] = {
        {"Error during SSL handshake: error:0A00010B:SSL routines::wrong version number",
         "wrong version number", true},
        {"error:1408F10B:SSL routines:ssl3_get_record:wrong version number",
         "wrong version number", true},
        {"Error during SSL handshake: error:0A0000C6:SSL routines::packet length too long",
         "packet length too long", true},
        {"Error during SSL handshake: error:0A000102:SSL routines::unsupported protocol",
         "unsupported protocol", false},
        {"Error during SSL handshake: error:0A000410:SSL routines::sslv3 alert handshake failure",
         "sslv3 alert handshake failure", false},
        {"The remote host closed the connection", "The remote host closed the connection", false},
        {"Error during SSL handshake: error:0A00010B:SSL routines::wrong version number, "
         "error:0A000139:SSL routines::record layer failure",
         "wrong version number, record layer failure", true},
    };
    for (const auto& r : reasons) {
        SCOPED_TRACE(r.library);
        EXPECT_EQ(HandshakeReason(r.library), r.reason);
        EXPECT_EQ(ServerSpeaksNoTls(HandshakeReason(r.library)), r.noTls);
    }
}

} // namespace
