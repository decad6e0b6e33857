/*
 * Builds the current and older paths of the world list file and picks one at start-up. The file in
 * the start-up directory comes first, then the legacy file, which is to be moved, else a new list.
 * Existence is asked through the supplied callback, so the choice itself touches no files.
 */
#include "shell/WorldListLocation.h"

namespace {
constexpr const char* kWorldListName = "WorldLis.mud";
}

std::string WorldListPath(const std::string& startupDirectory) {
    return startupDirectory + "/" + kWorldListName;
}

std::string LegacyWorldListPath(const char* homePath, const std::string& profileFolder) {
    // A null or empty HOMEPATH falls back to the profile folder; if that is empty too, the result
    // is "/WorldLis.mud".
    std::string dir = homePath != nullptr && homePath[0] != '\0' ? homePath : profileFolder;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + kWorldListName;
}

WorldListChoice ChooseWorldList(const std::string& path, const std::string& legacyPath,
                                const std::function<bool(const std::string&)>& exists) {
    WorldListChoice choice;
    // The current path is tried first, so when both files exist the legacy one is ignored and no
    // message is given.
    if (exists(path)) {
        choice.source = WorldListSource::Open;
        choice.openPath = path;
    } else if (exists(legacyPath)) {
        choice.source = WorldListSource::MoveLegacy;
        choice.openPath = legacyPath;
        choice.message = "Moving world list data file from " + legacyPath + " to " + path;
    } else {
        choice.source = WorldListSource::CreateNew;
        choice.message = "Could not find World List, Creating new world list";
    }
    return choice;
}

std::string WorldListCreateError(const std::string& path) {
    return "Error creating world list data file " + path + ", aborting program.";
}
