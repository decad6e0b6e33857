#pragma once

#include "connection/Mssp.h"

#include <string>
#include <vector>

// The lines of the Server Information dialog: how the link is secured, then
// what the server said about itself through MSSP, one variable a line.
struct LinkSummary {
    bool connected = false;
    bool secure = false;
    std::string protocol, cipher; // secure links
    bool trustedByPlayer = false;
    std::string subject, issuer, validUntil, fingerprint;
};

// The heading over what the server says about itself, and the indent of
// each of its lines.
inline constexpr const char* kServerSaysHeading = "What the server says about itself";
inline constexpr const char* kServerSaysIndent = "    ";

std::vector<std::string> ServerInfoLines(const LinkSummary& link, const MsspReader& mssp);
