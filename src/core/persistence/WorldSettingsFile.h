#pragma once

#include "model/WorldSettings.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class CSetList;
class CWorld;

// The settings file beside the world list: "WorldLis.mud" keeps the settings
// the world list file has no room for in "WorldLis.mud.json", UTF-8 JSON:
//
//     {"worlds": [{"name": "Dune", "tls": true, "trustedCertificate": "AB:CD:...",
//                  "trustedHost": "dune.example", "trustedPort": 4001,
//                  "timerSet": "Fighting", "variables": {"target": "orc"}}],
//      "timerSets": [...]}
//
// "timerSets" holds the document's timer sets (TimerSetsJson.h), written
// only when there is more than the empty "Default" set.
//
// One entry for each world with a setting other than the default, matched to
// its world by the name as the world list dialog shows it; two worlds of one
// name take the entries of that name in order. What the triggers do beyond
// the world list is kept under "triggerSets" (TriggerExtrasFile.h) when the
// caller passes the document's trigger sets; without them that key is one
// this version does not know. Keys this version does not
// know, in an entry or beside "worlds", are kept and written back. Entries
// whose world is gone are not written again.
//
// The file decides whether a world's password travels encrypted, so it is
// read entry by entry and fails closed: a value that cannot be read costs
// only that key of that entry, is kept in the file as it was, and a world
// whose TLS setting could not be read asks before it connects in clear.

std::string WorldSettingsPath(const std::string& worldListPath);

// A file that is not what the shape above says.
struct WorldSettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One world's settings as the keys of its entry (every known key, then the
// unknown ones) and back. A known key with a value of the wrong type keeps
// its default, its value goes to `unreadValues`, and what was wrong is added
// to `problems` (naming the key); "name" is not a setting and is left alone.
nlohmann::ordered_json WorldSettingsToJson(const WorldSettings& settings);
WorldSettings WorldSettingsFromJson(const nlohmann::ordered_json& entry,
                                    std::vector<std::string>* problems = nullptr);

using WorldRecords = std::vector<std::shared_ptr<CWorld>>;

// What a readable file held beside the worlds' settings.
struct WorldSettingsRead {
    std::string otherKeys; // the unknown top-level keys (the text of a JSON object, or empty)
    // Entries that name no world in a way that can be read (not an object,
    // no "name" text), kept as they came (JSON texts) and written back.
    std::vector<std::string> keptEntries;
    // What could not be read, one problem a text.
    std::vector<std::string> problems;
    // Timer sets that could not be read, kept as they came (JSON texts).
    std::vector<std::string> keptTimerSets;
};

// The deepest nesting the file may have; deeper, it is not parsed at all.
inline constexpr int kMaxWorldSettingsDepth = 64;

// The whole file's text for these worlds, with the unknown top-level keys
// and the kept entries.
std::string WorldSettingsText(const WorldRecords& worlds, const std::string& otherKeys,
                              const std::vector<std::string>& keptEntries = {},
                              const CSetList* triggerSets = nullptr,
                              const CSetList* timerSets = nullptr,
                              const std::vector<std::string>& keptTimerSets = {});
// Gives each world its settings from the text, entry by entry. Throws
// WorldSettingsError, leaving every world as it was, only when the file as
// a whole cannot be read (not JSON, nested too deeply, not an object,
// "worlds" not a list). A trust of a file written before trust was bound
// to an address is bound to the world's address now. Given timer sets, they
// become the file's (only "Default" when it has none).
WorldSettingsRead ReadWorldSettingsText(std::string_view text, const WorldRecords& worlds,
                                        const CSetList* triggerSets = nullptr,
                                        CSetList* timerSets = nullptr);

// What the document remembers of the settings file it read.
struct WorldSettingsFileState {
    // The unknown top-level keys, written back with the next save.
    std::string otherKeys;
    // Entries that could not be matched to a world, written back too.
    std::vector<std::string> keptEntries;
    // Timer sets that could not be read, written back too.
    std::vector<std::string> keptTimerSets;
    // A file that could not be read. It is never overwritten: the next save
    // to it moves it aside first.
    std::string damagedPath;
};

// Reads the settings file of the world list at worldListPath into the
// worlds. A missing file leaves them at their defaults. Values that cannot
// be read are named in one message. A file that cannot be read at all is
// noted in the state and gives the message to show; its worlds get their
// defaults, except that none of them connects in clear without asking.
std::optional<std::string> LoadWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state,
                                             const CSetList* triggerSets = nullptr,
                                             CSetList* timerSets = nullptr);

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
                                             std::string* keptAs = nullptr,
                                             const CSetList* triggerSets = nullptr,
                                             const CSetList* timerSets = nullptr);
