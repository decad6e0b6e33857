#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The display font as the profile stores it, field for field in the order of
// the old platform's font record. The GUI turns it into a real font (face,
// pixel height from height, weight, italic, underline).
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    // At most MaxFaceNameLength characters (the old record held 32 with the NUL).
    std::string faceName;

    static constexpr std::size_t MaxFaceNameLength = 31;

    // The core has no fonts of its own. "The system font" is this record:
    // every number 0 and the face "System"; height 0 is what marks it, and
    // the GUI shows the desktop's fixed-pitch font for it.
    static LogFont SystemFont() {
        LogFont font;
        font.faceName = "System";
        return font;
    }
    bool isSystemFont() const { return height == 0; }

    bool operator==(const LogFont&) const = default;
};

// How text is read from and sent to the server.
enum class CharacterSet : std::int32_t {
    // UTF-8, with any byte that is not part of a valid sequence read as
    // Windows-1252; typed text goes out as UTF-8 until the server shows it
    // does not speak it.
    Automatic = 0,
    Utf8 = 1,
    Windows1252 = 2,
    // The original display: bytes 0x80-0xFF are dropped, 16 colours.
    SevenBit = 3,
};

// The user's display, sound, wrapping and echo settings that every world
// window reads. Colours are 0x00BBGGRR.
struct AppSettings {
    LogFont m_font;
    std::uint32_t m_background = 0;
    std::uint32_t m_foreground = 0;
    std::int32_t m_bellSound = 0;     // 0 or 1
    std::int32_t m_triggerSounds = 0; // 0 or 1
    std::int32_t m_connectSound = 0;  // 0 or 1
    std::int32_t m_wrapToScreen = 0;  // 0: a virtual width of 80 columns; 1: the window's width
    std::int32_t m_wordWrap = 0;      // 0: at any character; 1: at a word boundary
    std::int32_t m_indentWrapped = 0; // 0 or 1: continuation lines indented by 2 spaces
    std::int32_t m_localEcho = 0;     // 0 or 1
    // A record built in code reads text as earlier versions did; the
    // profile's default for a user who never chose is Automatic.
    CharacterSet m_characterSet = CharacterSet::SevenBit;
    std::int32_t m_showTelnet = 0;   // 0 or 1: telnet commands shown as status lines
    std::int32_t m_screenReader = 0; // 0 or 1: settings that help reading with a screen reader
    // 0 or 1: the world windows show the gauges and room of the game's data
    std::int32_t m_gameDataBar = 1;
    // 0 or 1: the worlds' timers run (Options -> Timers pauses them all)
    std::int32_t m_timers = 1;
    // How the game is spoken while the screen reader setting is on: the
    // speech server's rate and volume (-100 to 100 each), and whether lines
    // are spoken while another program has the keyboard, and for the world
    // windows in the background.
    std::int32_t m_speechRate = 0;
    std::int32_t m_speechVolume = 100;
    std::int32_t m_speakInactive = 1;   // 0 or 1
    std::int32_t m_speakBackground = 0; // 0 or 1
    // Lines kept per world window (500 up to 1 000 000), and whether
    // scrolling back splits the window so the newest lines stay in sight.
    std::int32_t m_scrollbackLines = 500;
    std::int32_t m_splitOnScroll = 1; // 0 or 1
    // Whether lines that triggers gag still go into the log.
    std::int32_t m_logGagged = 1; // 0 or 1

    bool operator==(const AppSettings&) const = default;
};
