#pragma once

#include <string>

// Where the application profile lives: "<config>/<program base name>.INI",
// with <config> taken from $XDG_CONFIG_HOME when that holds an absolute path
// and "~/.config" otherwise. These functions only compute paths; the folder
// is created by Profile::Save() when it first writes.

// The program file's name without its folder and extension
// ("/usr/bin/tarn32" -> "tarn32").
std::string ProgramBaseName(const std::string& programPath);

// The folder that holds the profile, without a trailing slash.
std::string ProfileFolder();

// ProfileFolder() + "/" + baseName + ".INI".
std::string ProfilePath(const std::string& programBaseName);

// The user's data folder, without a trailing slash: $XDG_DATA_HOME when that
// holds an absolute path, "~/.local/share" otherwise.
std::string DataFolder();
