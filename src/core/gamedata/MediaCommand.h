#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// A Client.Media request of a game (MCMP), or an in-band MSP sound line.
struct MediaCommand {
    enum class Kind { Default, Load, Play, Stop };
    enum class Type { Sound, Music, Any };
    Kind kind = Kind::Play;
    std::string name;  // the file's name relative to the url, or the url's last part
    std::string url;   // where to fetch it from; for Default, the base url
    Type type = Type::Sound;
    int volume = 50;   // 1..100
    int loops = 1;     // -1 repeats until stopped
    std::string key;   // a Play with the key of a playing one replaces it
    std::string tag;
    int priority = 0;
    bool continueSame = true; // music: the same file playing goes on
    int startMs = 0;
    // Stop: which to stop; all empty and type Any stops everything.
    bool operator==(const MediaCommand&) const = default;
};

// Reads Client.Media.Default / Load / Play / Stop; nothing for other
// messages or a Play without a name.
std::optional<MediaCommand> ParseMediaCommand(std::string_view message,
                                              const nlohmann::ordered_json& data);

// A name as a file may be called inside the media folder: its last path
// part, with only letters, digits, '.', '-', '_' and ' ' kept, never "." or
// "..", at most 120 characters. Empty when nothing is left.
std::string SafeMediaFileName(std::string_view name);

// A name with folders ("weather/rain.ogg") as a path inside the media
// folder: parts split at '/' or '\', ".", ".." and empty parts left out,
// each part cleaned of controls and of the characters file systems refuse
// (\ / : * ? " < > |), without a leading dot or space and at most 120
// bytes; parts joined by '/'. Empty when nothing is left or the name has
// more than 8 parts.
std::string SafeMediaPath(std::string_view name);

// A path with every byte other than letters, digits, "-._~" and '/' as %XX,
// for an address: "%2e" stays the three characters it is, never "." .
std::string PercentEncodePath(std::string_view path);

// The media files a world may keep: these endings only.
bool IsAudioFileName(std::string_view name);

// The first bytes of a fetched file are those of a file with the name's
// ending (RIFF for .wav, OggS for .ogg, ...): a server cannot leave a page
// or a program under a sound's name.
bool AudioBytesMatchName(std::string_view name, std::string_view bytes);

// The folder of a world's media below the sounds folder: the world's name
// cleaned as a file name, and when cleaning changed it, a short mark of the
// name as it was ("Dune?" and "Dune!" are two worlds, so two folders).
std::string WorldMediaFolderName(std::string_view worldName);

// The url to fetch a file from: the request's own url or else the default,
// joined with the name cleaned as SafeMediaPath and percent-encoded; empty
// when it is not http or https or the name has no safe path.
std::string MediaUrl(const MediaCommand& command, std::string_view defaultUrl);

// An MSP line ("!!SOUND(rain.wav V=50 L=2)" or "!!MUSIC(...)") as a Play;
// nothing when the line is not one.
std::optional<MediaCommand> ParseMspLine(std::string_view line);
