/*
 * Builds the Server Information dialog's lines in a fixed order: the link first, then what MSSP
 * reported. A plain or absent link takes one line; a secure link takes three. MSSP gives a heading
 * plus one indented line per variable. Certificate fields and MSSP names and values pass through
 * UntrustedText; protocol, cipher and fingerprint are added as they are.
 */
#include "connection/ServerInfo.h"

#include "connection/UntrustedText.h"

std::vector<std::string> ServerInfoLines(const LinkSummary& link, const MsspReader& mssp) {
    std::vector<std::string> lines;
    if (!link.connected) {
        lines.push_back("Connection: not connected");
    } else if (!link.secure) {
        lines.push_back("Connection: plain, not encrypted");
    } else {
        lines.push_back("Connection: secure, " + link.protocol + ", " + link.cipher);
        lines.push_back("Certificate: " + UntrustedText(link.subject) + ", issued by " +
                        UntrustedText(link.issuer) + ", valid until " +
                        UntrustedText(link.validUntil) +
                        (link.trustedByPlayer ? ", trusted by you" : ""));
        lines.push_back("Certificate fingerprint (SHA-256): " + link.fingerprint);
    }
    if (!mssp.HasData()) {
        lines.push_back("The server has not said anything about itself (MSSP).");
        return lines;
    }
    // The server's own words stand under a heading of their own and set in,
    // so a variable named "Connection" cannot pass for the client's line.
    lines.push_back(kServerSaysHeading);
    for (const MsspVariable& v : mssp.Variables()) {
        std::string line = kServerSaysIndent + UntrustedText(v.name) + ":";
        for (std::size_t i = 0; i < v.values.size(); ++i)
            line += (i == 0 ? " " : ", ") + UntrustedText(v.values[i]);
        lines.push_back(std::move(line));
    }
    return lines;
}
