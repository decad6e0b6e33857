#pragma once

#include "model/WorldSettings.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CWorld;

// The settings file beside the world list: "WorldLis.mud" keeps the settings
// the world list file has no room for in "WorldLis.mud.json", UTF-8 JSON:
//
//     {"worlds": [{"name": "Dune", "tls": true, "trustedCertificate": "AB:CD:..."}]}
//
// One entry for each world with a setting other than the default, matched to
// its world by the name as the world list dialog shows it; two worlds of one
// name take the entries of that name in order. Keys this version does not
// know, in an entry or beside "worlds", are kept and written back. Entries
// whose world is gone are not written again.

std::string WorldSettingsPath(const std::string& worldListPath);

// A file that is not what the shape above says.
struct WorldSettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One world's settings as the keys of its entry (every known key, then the
// unknown ones) and back. A known key with a value of the wrong type throws
// WorldSettingsError naming it; "name" is not a setting and is left alone.
nlohmann::ordered_json WorldSettingsToJson(const WorldSettings& settings);
WorldSettings WorldSettingsFromJson(const nlohmann::ordered_json& entry);

using WorldRecords = std::vector<std::shared_ptr<CWorld>>;

// The whole file's text for these worlds, with the unknown top-level keys
// (the text of a JSON object, or empty).
std::string WorldSettingsText(const WorldRecords& worlds, const std::string& otherKeys);
// Gives each world its settings from the text, all or nothing: on a
// WorldSettingsError every world keeps what it had. Returns the unknown
// top-level keys.
std::string ReadWorldSettingsText(std::string_view text, const WorldRecords& worlds);

// What the document remembers of the settings file it read.
struct WorldSettingsFileState {
    // The unknown top-level keys, written back with the next save.
    std::string otherKeys;
    // A file that could not be read. It is never overwritten: the next save
    // to it moves it aside first.
    std::string damagedPath;
};

// Reads the settings file of the world list at worldListPath into the
// worlds. A missing file leaves them at their defaults. A file that cannot
// be read leaves them at their defaults too, is noted in the state, and
// gives the message to show.
std::optional<std::string> LoadWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state);

// Writes the settings file of the world list at worldListPath, atomically.
// A world list whose worlds all have default settings gets no new file,
// but an existing one is brought up to date. A damaged file noted in the
// state is first renamed to an unused name beside it ("….json.damaged",
// "….json.damaged-2", ...), which `keptAs` receives. Returns the message
// to show when the file could not be written (the old one is then as it
// was).
std::optional<std::string> SaveWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state,
                                             std::string* keptAs = nullptr);
