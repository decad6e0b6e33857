#include "shell/ProfileLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string ProgramBaseName(const std::string& programPath) {
    auto slash = programPath.rfind('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // A leading dot names a hidden file; it does not start an extension.
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

namespace {

// The XDG base directory rules tell programs to ignore a relative value,
// which would otherwise depend on the directory we start in.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* xdg = std::getenv(variable);
    std::string folder;
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir = home != nullptr ? home : "";
        if (homeDir.empty()) {
            if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
                homeDir = pw->pw_dir;
        }
        folder = homeDir + fallbackUnderHome;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string ProfileFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string DataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string ProfilePath(const std::string& programBaseName) {
    std::string folder = ProfileFolder();
    return (folder == "/" ? "" : folder) + "/" + programBaseName + ".INI";
}
