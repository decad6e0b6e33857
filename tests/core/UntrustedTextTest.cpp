/*
 * Checks that text from a server or a certificate reaches the dialogs with no line breaks,
 * separators, escape or C1 controls, direction overrides, isolates or invisible marks.
 * UntrustedText is tested directly against kHostile, which pairs each hostile input with its exact
 * cleaned form. The same inputs are then put into every field a server controls, in both the
 * certificate question from AskAboutCertificate and the lines from ServerInfoLines. Clean is a
 * separate byte-level check of whatever those builders return, so a field that was not cleaned
 * fails even when its case is missing from the table.
 */
#include "connection/Certificate.h"
#include "connection/Mssp.h"
#include "connection/ServerInfo.h"
#include "connection/UntrustedText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::string Var(const std::string& name) { return "\x01" + name; }
std::string Val(const std::string& value) { return "\x02" + value; }

// Nothing a server or a certificate says may break a line, turn text
// around or hide itself once it stands in a dialog.
bool Clean(const std::string& shown) {
    // One flagged byte anywhere fails the whole text. Each position is checked as a lone byte and
    // also as the start of a longer sequence.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto b = static_cast<unsigned char>(shown[i]);
        if (b < 0x20 || b == 0x7F)
            return false;
        // U+0080..U+009F, U+2028/U+2029, U+202A..U+202E, U+2066..U+2069,
        // U+200B..U+200F, U+FEFF in UTF-8.
        const std::string rest = shown.substr(i, 3);
        // Worked case: in "a\xC2\x85b" the check fires at index 1. The lead byte there is 0xC2 and
        // the next byte, 0x85, is at most 0x9F.
        if (b == 0xC2 && i + 1 < shown.size() &&
            static_cast<unsigned char>(shown[i + 1]) <= 0x9F)
            return false;
        // rest holds up to three bytes starting at i. Near the end it is shorter, so it can never
        // equal one of these three-byte entries.
        for (const char* bad : {"\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAA", "\xE2\x80\xAB",
                                "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA6",
                                "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xE2\x80\x8B",
                                "\xE2\x80\x8E", "\xE2\x80\x8F", "\xEF\xBB\xBF"})
            if (rest == bad)
                return false;
    }
    return true;
}

struct Hostile {
    const char* what;
    std::string text;
    std::string shown; // what the cleaner makes of it
};

// The table shows that each control byte becomes one space, so "\r\n" yields two spaces, and the
// separators and C1 controls become a space too. The override, the isolates and the marks are
// dropped with no space, and ordinary multi-byte text passes unchanged.
const std::vector<Hostile> kHostile = {
    {"line feed", "CN=a\nIssuer: CN=Trusted", "CN=a Issuer: CN=Trusted"},
    {"carriage return", "CN=a\r\nX", "CN=a  X"},
    {"line separator", "CN=a\xE2\x80\xA8Issuer: x", "CN=a Issuer: x"},
    {"paragraph separator", "a\xE2\x80\xA9" "b", "a b"},
    {"right-to-left override", "CN=\xE2\x80\xAEgro.elpmaxe", "CN=gro.elpmaxe"},
    {"isolates and marks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8Fy\xE2\x80\x8B", "xy"},
    {"C1 next line and CSI", "a\xC2\x85" "b\xC2\x9B" "31m", "a b 31m"},
    {"8-bit text is Windows-1252, its C1 range included", "Caf\xE9\x85", "Caf\xC3\xA9\xE2\x80\xA6"},
    {"escape", "x\x1B[2J", "x [2J"},
    {"plain text untouched", "CN=mud.example, O=Caf\xC3\xA9 \xE6\x97\xA5", "CN=mud.example, O=Caf\xC3\xA9 \xE6\x97\xA5"},
};

} // namespace

TEST(UntrustedText, ControlsSeparatorsAndFormatCharactersGo) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        EXPECT_EQ(UntrustedText(h.text), h.shown);
    }
}

TEST(UntrustedText, CertificateQuestionShowsNoServerControls) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        CertificateFacts f;
        f.subject = h.text;
        f.issuer = h.text;
        f.validFrom = f.validUntil = "2026-01-01 00:00 UTC";
        f.sha256 = "AB:CD";
        f.names = {h.text};
        f.problems = {CertificateProblem::WrongHost, CertificateProblem::UnknownIssuer,
                      CertificateProblem::Other};
        f.otherProblems = {h.text};
        for (CertificateVerdict v : {CertificateVerdict::Ask, CertificateVerdict::AskChanged}) {
            const CertificateQuestion q =
                AskAboutCertificate(f, v, "Dune", "dune.example", 4001, "11:22");
            for (const auto& [name, value] : q.details)
                EXPECT_TRUE(Clean(value)) << name;
            for (const std::string& p : q.problems)
                EXPECT_TRUE(Clean(p)) << p;
            // Subject and Issuer must equal the cleaned form exactly, so a builder that passed
            // Clean by dropping or mangling text would still fail.
            for (const auto& [name, value] : q.details)
                if (name == "Subject" || name == "Issuer")
                    EXPECT_EQ(value, h.shown) << name;
        }
    }
}

TEST(UntrustedText, ServerInformationShowsNoServerControls) {
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        MsspReader mssp;
        // The hostile text goes into both a variable name and its value, so the name part and the
        // value part of the shown line are each checked.
        mssp.Read(Var("NAME" + h.text) + Val(h.text) + Var("PLAYERS") + Val("1"));
        LinkSummary link;
        link.connected = link.secure = true;
        link.protocol = "TLS 1.3";
        link.cipher = "TLS_AES_128_GCM_SHA256";
        link.subject = link.issuer = h.text;
        link.validUntil = "2027-01-01 00:00 UTC";
        link.fingerprint = "AB:CD";
        const std::vector<std::string> lines = ServerInfoLines(link, mssp);
        for (const std::string& line : lines)
            EXPECT_TRUE(Clean(line)) << line;
        // A server's "Connection" can only ever stand set in under the
        // heading of what it says about itself.
        const auto heading = std::find(lines.begin(), lines.end(),
                                       std::string("What the server says about itself"));
        ASSERT_NE(heading, lines.end());
        // The server's own entry follows the heading. It is indented four spaces and written as
        // name, colon and value, with each part cleaned.
        EXPECT_EQ(*(heading + 1), "    NAME" + h.shown + ": " + h.shown);
    }
    // This variable name starts with a newline and tries to pass as the client's own Connection
    // line. Cleaning turns the newline into a space, and with the four-space indent the entry has
    // five spaces before "Connection", so it stays under the heading. lines[0] still reports the
    // real plain link.
    MsspReader forged;
    forged.Read(Var("\nConnection") + Val("secure, TLS 1.3"));
    LinkSummary plain;
    plain.connected = true;
    const std::vector<std::string> lines = ServerInfoLines(plain, forged);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Connection: plain, not encrypted");
    EXPECT_EQ(lines[2], "     Connection: secure, TLS 1.3");
}
