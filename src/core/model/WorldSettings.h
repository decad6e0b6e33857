#pragma once

#include <string>

// The settings of a world that the world list file has no room for. They
// live on the world record, so renaming or copying a world in the world
// list dialog carries them along and deleting it lets them go; on disk they
// are the world's entry in the settings file beside the world list
// (persistence/WorldSettingsFile.h, the one place that names their keys).
struct WorldSettings {
    // Connect with TLS.
    bool tls = false;
    // SHA-256 fingerprint of a certificate the player chose to trust for this
    // world although the system's authorities do not vouch for it, as pairs
    // of hex digits between colons; empty when there is none.
    std::string trustedCertificate;
    // Take the game's data beside its text (GMCP and MSDP).
    bool gameData = true;
    // Let the server play sounds (Client.Media and MSP).
    bool serverSounds = true;
    // The keys of the world's entry that this version does not know, kept as
    // they came: the text of one JSON object, empty when there were none.
    std::string otherKeys;

    bool operator==(const WorldSettings&) const = default;
    // Nothing here needs storing.
    bool IsDefault() const { return *this == WorldSettings{}; }
};
