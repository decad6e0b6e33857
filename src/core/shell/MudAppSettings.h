#pragma once

#include "persistence/FileError.h"
#include "base/AppSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Profile;

// The application's part that lives for the whole run: the settings, the
// directory the program was started in and the kind of platform, with the
// reading of the settings at start-up and their writing at the end.
class MudAppSettings {
public:
    // PlatformKind 1 marked the Windows 95 family, whose file dialogs behaved
    // differently; this platform is never that.
    static constexpr std::int32_t PlatformKindLinux = 2;

    // Captures the current directory as StartupDirectory, so construct this
    // before anything can change it. Everything else starts at 0.
    MudAppSettings();
    // For a start-up directory decided elsewhere (tests).
    explicit MudAppSettings(std::string startupDirectory);

    // Read by everyone; changed only by the application commands and the
    // option dialogs they open.
    AppSettings& settings() { return m_settings; }
    const AppSettings& settings() const { return m_settings; }
    const std::string& StartupDirectory() const { return m_startupDirectory; }
    std::int32_t PlatformKind() const { return m_platformKind; }
    // The folder that holds sound files, as "Sounds"/"directory" gave or got it.
    const std::string& SoundsDirectory() const { return m_soundsDirectory; }
    bool settingsLoaded() const { return m_loaded; }

    // Reads every setting from the profile, once, at start-up. When the
    // profile names no sounds folder, StartupDirectory + "/Sounds" is written
    // to it at once; the folder is created when nothing of that name exists
    // (one level, a failure ignored). A failure to write the profile then is
    // returned (the value stays pending for the next Save()); nothing else
    // can fail.
    std::optional<CFileException> LoadSettings(Profile& profile);

    // Writes the settings back and saves the profile, but only when
    // LoadSettings ran during this run: a start-up that stopped earlier
    // leaves the profile untouched. Throws CFileException when the profile
    // cannot be written; the old file then stays as it was.
    void SaveSettings(Profile& profile);

private:
    AppSettings m_settings;
    std::string m_startupDirectory;
    std::string m_soundsDirectory;
    std::int32_t m_platformKind = 0;
    bool m_loaded = false;
};

// Reads a colour as the profile stores it: "none" or text that is not a
// number gives defaultColour; a non-zero decimal number, or text starting
// with the digit '0', gives its leading decimal number.
std::uint32_t ParseProfileColour(std::string_view text, std::uint32_t defaultColour);
