#pragma once

#include <functional>
#include <string>

// Where start-up finds the world list file "WorldLis.mud".

// StartupDirectory + "/" + "WorldLis.mud"; the separator is always added.
std::string WorldListPath(const std::string& startupDirectory);

// The older place: $HOMEPATH when set and not empty, otherwise the profile's
// folder, followed by "/" unless the text already ends with one.
std::string LegacyWorldListPath(const char* homePath, const std::string& profileFolder);

enum class WorldListSource {
    Open,       // the file in the start-up directory
    MoveLegacy, // only the older place has one: load it, save it to the new place
    CreateNew,  // none anywhere: a new empty world list
};

struct WorldListChoice {
    WorldListSource source = WorldListSource::CreateNew;
    std::string openPath; // the file to load (empty for CreateNew)
    std::string message;  // told to the user before loading (empty for Open)
};

WorldListChoice ChooseWorldList(const std::string& path, const std::string& legacyPath,
                                const std::function<bool(const std::string&)>& exists);

// Start-up ends with this when no document could be opened or created.
std::string WorldListCreateError(const std::string& path);
