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
    EXPECT_EQ(FormatFingerprint(std::string("\x00\xAB\x7F", 3)), "00:AB:7F");
    EXPECT_TRUE(SameFingerprint("00:AB:7F", "00ab7f"));
    EXPECT_TRUE(SameFingerprint("00 ab 7f", "00:AB:7F"));
    EXPECT_FALSE(SameFingerprint("00:AB:7F", "00:AB:7E"));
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
    EXPECT_EQ(CertificateProblemText(P::WrongHost, nameless, "mud.example"),
              "It names no host, so it cannot be shown to belong to mud.example.");
}

TEST(Certificate, TheQuestionShowsWhatAPlayerNeeds) {
    CertificateFacts f = Facts({P::SelfSigned, P::Other});
    f.otherProblems = {"The certificate's signature is invalid"};
    const CertificateQuestion q =
        AskAboutCertificate(f, V::Ask, "Caf\xE9", "dune.example", 6790, "");
    EXPECT_EQ(q.title, "Secure Connection to Caf\xC3\xA9");
    EXPECT_EQ(q.heading, "The secure connection to Caf\xC3\xA9 (dune.example port 6790) could "
                         "not be verified. Nothing has been sent to the server.");
    ASSERT_EQ(q.problems.size(), 2u);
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

    // A changed certificate says so, and shows both fingerprints.
    const CertificateQuestion changed =
        AskAboutCertificate(Facts({}), V::AskChanged, "Dune", "dune.example", 6790, "11:22");
    EXPECT_NE(changed.heading.find("is not the one you chose to trust"), std::string::npos);
    EXPECT_EQ(changed.details.back(),
              (std::pair<std::string, std::string>{"Trusted fingerprint", "11:22"}));
    EXPECT_EQ(changed.details[4].second, "AB:CD:EF");
    ASSERT_EQ(changed.problems.size(), 1u);
    EXPECT_NE(changed.problems[0].find("not the one you trusted"), std::string::npos);
}

TEST(Certificate, StatusLinesAndErrorTexts) {
    EXPECT_EQ(SecureLine::Established("TLS 1.3", "TLS_AES_128_GCM_SHA256", false),
              "%%% Secure connection: TLS 1.3, TLS_AES_128_GCM_SHA256.\n");
    EXPECT_EQ(SecureLine::Established("TLS 1.2", "ECDHE-RSA-AES128-GCM-SHA256", true),
              "%%% Secure connection: TLS 1.2, ECDHE-RSA-AES128-GCM-SHA256; the server's "
              "certificate is one you chose to trust.\n");
    EXPECT_EQ(SecureLine::OffersTls(6790),
              "%%% This server also offers a secure connection on port 6790: tick \"Secure "
              "connection\" in the world's settings and set the port to use it.\n");
    EXPECT_STREQ(ErrorText(SocketError::TlsTimedOut),
                 "The secure (TLS) handshake did not finish within 15 seconds");
    EXPECT_STRNE(ErrorText(SocketError::TlsHandshakeFailed), "Unknown");
    EXPECT_STRNE(ErrorText(SocketError::TlsUnavailable), "Unknown");
}

} // namespace
