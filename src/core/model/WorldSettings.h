#pragma once

#include "model/WorldVariables.h"

#include <string>
#include <string_view>

// The settings of a world that the world list file has no room for. They
// live on the world record, so renaming or copying a world in the world
// list dialog carries them along and deleting it lets them go; on disk they
// are the world's entry in the settings file beside the world list
// (persistence/WorldSettingsFile.h, the one place that names their keys).
struct WorldSettings {
    // Connect with TLS.
    bool tls = false;
    // Whether to connect with TLS could not be read (a damaged settings
    // file): the world is not connected in clear without asking the player.
    bool tlsUnknown = false;
    // SHA-256 fingerprint of a certificate the player chose to trust for this
    // world although the system's authorities do not vouch for it, as pairs
    // of hex digits between colons; empty when there is none. It holds only
    // for the host and port it was given for (see TrustFor).
    std::string trustedCertificate;
    std::string trustedHost;
    int trustedPort = 0;
    // Take the game's data beside its text (GMCP and MSDP).
    bool gameData = true;
    // Let the server play sounds (Client.Media and MSP).
    bool serverSounds = true;
    // The world's timer set, by name, as the world list names its other
    // four sets.
    std::string timerSet = "Default";
    // The world's variables ("@{v.name}").
    WorldVariables variables;
    // The keys of the world's entry that this version does not know, kept as
    // they came: the text of one JSON object, empty when there were none.
    std::string otherKeys;
    // Known keys whose values could not be read, kept as they came (the text
    // of one JSON object): each is written back for as long as its setting
    // stays at the default it fell back to, so a damaged value is never
    // quietly replaced by a default on disk.
    std::string unreadValues;

    bool operator==(const WorldSettings&) const = default;
    // Nothing here needs storing.
    bool IsDefault() const { return *this == WorldSettings{}; }

    // The fingerprint the player trusts for a server at this host and port;
    // empty when none, or when the trust was given for another address: a
    // certificate vouches for a server, not for whatever the world points
    // at later.
    std::string TrustFor(std::string_view host, int port) const;
    void Trust(std::string fingerprint, std::string host, int port);
    void ForgetTrust();
    // Keeps the trust only while the world still points at its address.
    void ForgetTrustUnlessFor(std::string_view host, int port);
    // The player chose whether to use TLS: it is known from now on.
    void DecideTls(bool on);
};
