/*
 * Loads the application-wide settings from a Profile into one AppSettings value at start-up and
 * writes them back at the end, keeping the start-up directory and the sounds folder beside them.
 * SaveSettings does nothing unless LoadSettings has set m_loaded in this run. Numbers arrive
 * through Profile's atoi-style reading, so each setting with a range is clamped here or mapped to
 * a fallback. Colours go through ParseProfileColour, which tells a stored 0 apart from text that
 * is not a number.
 */
#include "shell/MudAppSettings.h"

#include "persistence/File.h"
#include "shell/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With a null buffer and size 0, getcwd allocates a buffer of the needed size, which is copied and
// freed; when getcwd fails the start-up directory becomes ".".
std::string CurrentDirectory() {
    // No fixed buffer: a deep start-up directory must not come back cut short.
    if (char* cwd = ::getcwd(nullptr, 0)) {
        std::string dir = cwd;
        std::free(cwd);
        return dir;
    }
    return ".";
}

constexpr std::uint32_t White = 0xFFFFFF;

} // namespace

// LeadingDecimal gives 0 both for "0" and for text without digits, so the first character tells
// them apart: "0" gives black, while "none" or "abc" give defaultColour, and so does " 0". A
// negative number wraps through the cast: "-1", which SaveSettings writes for 0xFFFFFFFF, reads
// back as 0xFFFFFFFF.
std::uint32_t ParseProfileColour(std::string_view text, std::uint32_t defaultColour) {
    std::int32_t number = LeadingDecimal(text);
    if (number != 0 || (!text.empty() && text.front() == '0'))
        return static_cast<std::uint32_t>(number);
    // "none" lands here too, as does anything unreadable.
    return defaultColour;
}

MudAppSettings::MudAppSettings() : m_startupDirectory(CurrentDirectory()) {}

MudAppSettings::MudAppSettings(std::string startupDirectory)
    : m_startupDirectory(std::move(startupDirectory)) {}

std::optional<CFileException> MudAppSettings::LoadSettings(Profile& profile) {
    // Set here and not in the constructor, so PlatformKind() reads 0 until the settings are
    // loaded.
    m_platformKind = PlatformKindLinux;

    LogFont font;
    font.height = profile.GetProfileInt("font", "Height", 0);
    // A height of 0 means the profile holds no font of its own: the other font keys are then not
    // read, and the system font is used.
    if (font.height != 0) {
        font.weight = profile.GetProfileInt("font", "Weight", 0);
        font.italic = static_cast<std::uint8_t>(profile.GetProfileInt("font", "Italic", 0));
        font.underline = static_cast<std::uint8_t>(profile.GetProfileInt("font", "Underline", 0));
        font.pitchAndFamily =
            static_cast<std::uint8_t>(profile.GetProfileInt("font", "PitchAndFamily", 0));
        font.faceName = profile.GetProfileString("font", "FaceName", "System")
                            .substr(0, LogFont::MaxFaceNameLength);
    } else {
        font = LogFont::SystemFont();
    }
    m_settings.m_font = font;

    m_settings.m_background =
        ParseProfileColour(profile.GetProfileString("colors", "Background", "none"), 0);
    m_settings.m_foreground =
        ParseProfileColour(profile.GetProfileString("colors", "Foreground", "none"), White);

    m_settings.m_bellSound = profile.GetProfileInt("Sounds", "Bell", 1);
    m_settings.m_triggerSounds = profile.GetProfileInt("Sounds", "Trigger", 1);
    m_settings.m_connectSound = profile.GetProfileInt("Sounds", "ConnectBeep", 0);
    m_settings.m_wrapToScreen = profile.GetProfileInt("Wrap", "Screen", 0);
    m_settings.m_wordWrap = profile.GetProfileInt("Wrap", "Word", 0);
    m_settings.m_indentWrapped = profile.GetProfileInt("Wrap", "Indent", 0);
    m_settings.m_localEcho = profile.GetProfileInt("Display", "LocalEcho", 1);
    // Only the values from 0 up to SevenBit are taken; any other stored number, such as -1, falls
    // back to Automatic rather than being cast to a value the enum does not name.
    const std::int32_t charset = profile.GetProfileInt("Text", "CharacterSet", 0);
    m_settings.m_characterSet =
        charset >= 0 && charset <= static_cast<std::int32_t>(CharacterSet::SevenBit)
            ? static_cast<CharacterSet>(charset)
            : CharacterSet::Automatic;
    m_settings.m_showTelnet = profile.GetProfileInt("Telnet", "ShowNegotiation", 0);
    m_settings.m_screenReader = profile.GetProfileInt("Accessibility", "ScreenReader", 0);
    // These flags become 0 or 1 whatever number is stored, so a hand-edited 5 reads as 1; the
    // sound, wrap and echo settings above keep the number as read.
    m_settings.m_gameDataBar = profile.GetProfileInt("Display", "GameDataBar", 1) != 0 ? 1 : 0;
    m_settings.m_timers = profile.GetProfileInt("Display", "Timers", 1) != 0 ? 1 : 0;
    // Out-of-range numbers are pulled to the nearest limit instead of the default: a rate of 250
    // becomes 100, and a scrollback of 50 lines becomes 100.
    m_settings.m_speechRate = std::clamp(profile.GetProfileInt("Speech", "Rate", 0), -100, 100);
    m_settings.m_scrollbackLines = std::clamp(profile.GetProfileInt("Scrollback", "Lines", 500),
                                              100, 1000000);
    m_settings.m_splitOnScroll = profile.GetProfileInt("Scrollback", "Split", 1) != 0 ? 1 : 0;
    m_settings.m_logGagged = profile.GetProfileInt("Log", "GaggedLines", 1) != 0 ? 1 : 0;
    m_settings.m_speechVolume =
        std::clamp(profile.GetProfileInt("Speech", "Volume", 100), -100, 100);
    m_settings.m_speakInactive = profile.GetProfileInt("Speech", "WhileInactive", 1) != 0 ? 1 : 0;
    m_settings.m_speakBackground =
        profile.GetProfileInt("Speech", "BackgroundWorlds", 0) != 0 ? 1 : 0;

    // Set before the sounds folder is handled, so a failed profile write below still lets
    // SaveSettings write everything at the end.
    m_loaded = true;

    std::optional<CFileException> writeError;
    m_soundsDirectory = profile.GetProfileString("Sounds", "directory", "");
    // An empty value counts as missing. A start-up directory of "/" gives "/Sounds" rather than
    // "//Sounds".
    if (m_soundsDirectory.empty()) {
        m_soundsDirectory =
            (m_startupDirectory == "/" ? std::string() : m_startupDirectory) + "/Sounds";
        try {
            profile.WriteProfileStringNow("Sounds", "directory", m_soundsDirectory);
        } catch (const CFileException& e) {
            // Kept instead of thrown, so start-up goes on and the caller decides how to report it.
            writeError = e;
        }
    }
    if (!FileExists(m_soundsDirectory))
        ::mkdir(m_soundsDirectory.c_str(), 0755);
    return writeError;
}

void MudAppSettings::SaveSettings(Profile& profile) {
    // Without LoadSettings the fields hold only their initial values, and writing them would
    // replace the stored settings.
    if (!m_loaded)
        return;
    const LogFont& font = m_settings.m_font;
    profile.WriteProfileInt("font", "Height", font.height);
    // With height 0 only Height is written; the face, weight and other font keys stay in the file
    // untouched.
    if (font.height != 0) {
        profile.WriteProfileInt("font", "Weight", font.weight);
        profile.WriteProfileInt("font", "Italic", font.italic);
        profile.WriteProfileInt("font", "Underline", font.underline);
        profile.WriteProfileInt("font", "PitchAndFamily", font.pitchAndFamily);
        profile.WriteProfileString(
            "font", "FaceName",
            std::string_view(font.faceName).substr(0, LogFont::MaxFaceNameLength));
    }
    // Written as a 32-bit long would print them, so any stored value reads
    // back the same.
    profile.WriteProfileString("colors", "Background",
                               std::to_string(static_cast<std::int32_t>(m_settings.m_background)));
    profile.WriteProfileString("colors", "Foreground",
                               std::to_string(static_cast<std::int32_t>(m_settings.m_foreground)));
    profile.WriteProfileInt("Sounds", "Bell", m_settings.m_bellSound);
    profile.WriteProfileInt("Sounds", "Trigger", m_settings.m_triggerSounds);
    profile.WriteProfileInt("Sounds", "ConnectBeep", m_settings.m_connectSound);
    profile.WriteProfileInt("Wrap", "Screen", m_settings.m_wrapToScreen);
    profile.WriteProfileInt("Wrap", "Word", m_settings.m_wordWrap);
    profile.WriteProfileInt("Wrap", "Indent", m_settings.m_indentWrapped);
    profile.WriteProfileInt("Display", "LocalEcho", m_settings.m_localEcho);
    profile.WriteProfileInt("Text", "CharacterSet",
                            static_cast<std::int32_t>(m_settings.m_characterSet));
    profile.WriteProfileInt("Telnet", "ShowNegotiation", m_settings.m_showTelnet);
    profile.WriteProfileInt("Accessibility", "ScreenReader", m_settings.m_screenReader);
    profile.WriteProfileInt("Display", "GameDataBar", m_settings.m_gameDataBar);
    profile.WriteProfileInt("Display", "Timers", m_settings.m_timers);
    profile.WriteProfileInt("Speech", "Rate", m_settings.m_speechRate);
    profile.WriteProfileInt("Speech", "Volume", m_settings.m_speechVolume);
    profile.WriteProfileInt("Speech", "WhileInactive", m_settings.m_speakInactive);
    profile.WriteProfileInt("Speech", "BackgroundWorlds", m_settings.m_speakBackground);
    profile.WriteProfileInt("Scrollback", "Lines", m_settings.m_scrollbackLines);
    profile.WriteProfileInt("Scrollback", "Split", m_settings.m_splitOnScroll);
    // Written once the player has turned it off, so that a profile that
    // never changed it stays as it was.
    if (m_settings.m_logGagged == 0 || !profile.GetProfileString("Log", "GaggedLines", "").empty())
        profile.WriteProfileInt("Log", "GaggedLines", m_settings.m_logGagged);
    // The Write calls above change only the profile in memory; nothing reaches the file unless
    // this call succeeds, and its CFileException is not caught here.
    profile.Save();
}
