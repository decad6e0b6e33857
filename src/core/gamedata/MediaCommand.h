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

// The media files a world may keep: these endings only.
bool IsAudioFileName(std::string_view name);

// The url to fetch a file from: the request's own url or else the default,
// joined with the name; empty when it is not http or https.
std::string MediaUrl(const MediaCommand& command, std::string_view defaultUrl);

// An MSP line ("!!SOUND(rain.wav V=50 L=2)" or "!!MUSIC(...)") as a Play;
// nothing when the line is not one.
std::optional<MediaCommand> ParseMspLine(std::string_view line);
