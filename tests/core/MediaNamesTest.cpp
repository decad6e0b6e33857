/*
 * Checks how media commands from a server are read and how media names become files and addresses.
 * ParseMspLine and ParseMediaCommand must never throw, and they clamp whole numbers to limits or
 * keep the defaults when a value is not a whole number. SafeMediaPath and MediaUrl turn a server's
 * name into a path inside the world's folder and an address under a base URL, or refuse it.
 * SafeMediaFileName, AudioBytesMatchName and WorldMediaFolderName cover shortening, checking
 * fetched bytes, and naming a folder for each world.
 */
#include "gamedata/MediaCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whatever a server writes after the '=', the line is read without an
// exception and a parameter that is not a whole number keeps its default.
TEST(MspParameters, OnlyWholeNumbersCount) {
    // Defaults are volume 50, loops 1, priority 0; whole numbers out of range are clamped
    // (V=1234567890 to 100, V=0 to 1, P=101 to 100, P below 0 to 0, L=9999999999 to 1000), but a
    // number too long for the parser, or one written with "+", keeps the default.
    struct Case {
        const char* line;
        int volume;
        int loops;
        int priority;
    };
    const std::vector<Case> cases = {
        {"!!SOUND(a.wav V=-)", 50, 1, 0},
        {"!!SOUND(a.wav L=--1)", 50, 1, 0},
        {"!!SOUND(a.wav P=-)", 50, 1, 0},
        {"!!SOUND(a.wav V=--)", 50, 1, 0},
        {"!!SOUND(a.wav V=1- L=2- P=3-)", 50, 1, 0},
        {"!!SOUND(a.wav V= L= P=)", 50, 1, 0},
        {"!!SOUND(a.wav V=abc L=x1 P=1x)", 50, 1, 0},
        {"!!SOUND(a.wav V=1234567890 L=9999999999 P=-1234567890)", 100, 1000, 0},
        {"!!SOUND(a.wav V=99999999999999999999999 L=-99999999999999999999)", 50, 1, 0},
        {"!!SOUND(a.wav V=30 L=-1 P=70)", 30, -1, 70},
        {"!!SOUND(a.wav V=0 L=0 P=101)", 1, 1, 100},
        {"!!SOUND(a.wav V=+5)", 50, 1, 0},
    };
    for (const Case& c : cases) {
        std::optional<MediaCommand> command;
        ASSERT_NO_THROW(command = ParseMspLine(c.line)) << c.line;
        ASSERT_TRUE(command) << c.line;
        EXPECT_EQ(command->name, "a.wav") << c.line;
        EXPECT_EQ(command->volume, c.volume) << c.line;
        EXPECT_EQ(command->loops, c.loops) << c.line;
        EXPECT_EQ(command->priority, c.priority) << c.line;
    }
}

// Client.Media numbers come as JSON numbers of any size or as text.
TEST(MspParameters, ClientMediaNumbersOfAnySize) {
    // JSON numbers are clamped (volume 1e300 to 100, start 1e300 to 86400000) and fractions are
    // cut (40.7 to 40); text values count only when they are whole, so "-1" gives loops -1 but
    // "99999999999999999999" keeps volume 50.
    struct Case {
        const char* json;
        int volume;
        int loops;
        int start;
    };
    const std::vector<Case> cases = {
        {R"({"name":"a.wav","volume":1e300,"loops":-1e300,"start":1e300})", 100, 1, 86400000},
        {R"({"name":"a.wav","volume":18446744073709551615,"loops":9223372036854775807})", 100, 1000, 0},
        {R"({"name":"a.wav","volume":"-","loops":"--1","start":"12a"})", 50, 1, 0},
        {R"({"name":"a.wav","volume":"99999999999999999999","loops":"-1","start":"250"})", 50, -1, 250},
        {R"({"name":"a.wav","volume":40.7,"loops":2.9,"start":-5})", 40, 2, 0},
    };
    for (const Case& c : cases) {
        std::optional<MediaCommand> command;
        ASSERT_NO_THROW(command = ParseMediaCommand("Client.Media.Play",
                                                    nlohmann::ordered_json::parse(c.json)))
            << c.json;
        ASSERT_TRUE(command) << c.json;
        EXPECT_EQ(command->volume, c.volume) << c.json;
        EXPECT_EQ(command->loops, c.loops) << c.json;
        EXPECT_EQ(command->startMs, c.start) << c.json;
    }
}

// A name with folders is fetched from its own address and kept at its own
// place in the cache; nothing a server names leaves the world's folder.
TEST(MediaNames, AddressAndCachePath) {
    // An empty expected path means the name is refused, and then no address is made either.
    struct Case {
        const char* name;
        const char* path; // inside the world's folder; empty: refused
        const char* url;  // from the base "http://game/media/"
    };
    // Empty and "." parts are dropped, ".." is dropped instead of climbing, backslashes separate
    // folders, ':', '?', leading dots and control characters are removed, and a leading slash is
    // removed; spaces, '#', '%' and non-ASCII bytes are percent-encoded only in the address; nine
    // levels, or nothing left, means refused.
    const std::vector<Case> cases = {
        {"rain.wav", "rain.wav", "http://game/media/rain.wav"},
        {"weather/lightning.mp3", "weather/lightning.mp3", "http://game/media/weather/lightning.mp3"},
        {"combat/hit.wav", "combat/hit.wav", "http://game/media/combat/hit.wav"},
        {"magic/hit.wav", "magic/hit.wav", "http://game/media/magic/hit.wav"},
        {"a/b/c/d.ogg", "a/b/c/d.ogg", "http://game/media/a/b/c/d.ogg"},
        {"./a//b/./c.wav", "a/b/c.wav", "http://game/media/a/b/c.wav"},
        {"../x.wav", "x.wav", "http://game/media/x.wav"},
        {"a/../../x.wav", "a/x.wav", "http://game/media/a/x.wav"},
        {"a\\..\\x.wav", "a/x.wav", "http://game/media/a/x.wav"},
        {"../..", "", ""},
        {"%2e%2e/x.wav", "%2e%2e/x.wav", "http://game/media/%252e%252e/x.wav"},
        {"C:\\sounds\\x.wav", "C/sounds/x.wav", "http://game/media/C/sounds/x.wav"},
        {"/etc/x.wav", "etc/x.wav", "http://game/media/etc/x.wav"},
        {"my song #1?.mp3", "my song #1.mp3", "http://game/media/my%20song%20%231.mp3"},
        {"caf\xC3\xA9/s.wav", "caf\xC3\xA9/s.wav", "http://game/media/caf%C3%A9/s.wav"},
        {".hidden/.x.wav", "hidden/x.wav", "http://game/media/hidden/x.wav"},
        {"a\x01\x1F\x7F/b.wav", "a/b.wav", "http://game/media/a/b.wav"},
        {"1/2/3/4/5/6/7/8/9.wav", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SafeMediaPath(c.name), c.path) << c.name;
        MediaCommand command;
        command.name = c.name;
        // The address is built from the command's name and the base, so it follows the same
        // cleaning as the path.
        EXPECT_EQ(MediaUrl(command, "http://game/media/"), c.url) << c.name;
    }
}

// Shortening keeps a name's ending and never makes it a hidden file or cuts
// a character in two.
TEST(MediaNames, LongNamesAreShortenedFromTheFront) {
    // 10 + 1 + 115 + 4 = 130 bytes; cutting from the front would leave a name starting with '.',
    // so the dot goes too, leaving 115 b's and ".wav", 119 bytes.
    const std::string dotted = std::string(10, 'a') + "." + std::string(115, 'b') + ".wav";
    EXPECT_EQ(SafeMediaFileName(dotted), std::string(115, 'b') + ".wav");
    EXPECT_EQ(SafeMediaPath("d/" + dotted), "d/" + std::string(115, 'b') + ".wav");
    std::string wide = "x";
    for (int i = 0; i < 70; ++i)
        wide += "\xC3\xA9"; // 141 bytes: the cut falls inside a character
    const std::string path = SafeMediaPath(wide + ".wav");
    EXPECT_LE(path.size(), 120u);
    // A byte whose top two bits are 10 continues a UTF-8 character, so the path must not start
    // with one.
    EXPECT_NE(static_cast<unsigned char>(path[0]) & 0xC0, 0x80);
    EXPECT_TRUE(path.ends_with(".wav"));
}

// The leading bytes must fit the extension: RIFF for .wav, OggS for .ogg, fLaC, MThd, and ID3 or
// 0xFF 0xFB for .mp3; an HTML page, 0xFF 0x0B, empty bytes or an unknown extension fail.
TEST(MediaNames, FetchedBytesMustBeWhatTheNameSays) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"a.wav", "RIFF\x24\0\0\0WAVE", true},
        {"a.WAV", "<html><body>", false},
        {"a.ogg", "OggS\0\x02", true},
        {"a.opus", "MZ\x90\0", false},
        {"a.flac", "fLaC", true},
        {"a.mid", "MThd\0\0\0\x06", true},
        {"a.mp3", "ID3\x04", true},
        {"a.mp3", "\xFF\xFB\x90", true},
        {"a.mp3", "\xFF\x0B", false},
        {"a.mp3", "", false},
        {"a.exe", "RIFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioBytesMatchName(c.name, c.bytes), c.ok) << c.name << " " << c.bytes;
}

// Names that need no cleaning are used as they are; others get the cleaned name plus a
// distinguishing part, the same on every call and already safe as a file name, and a name with
// nothing left to keep starts with "world ".
TEST(MediaNames, WorldsWhoseNamesCleanAlikeGetTwoFolders) {
    EXPECT_EQ(WorldMediaFolderName("Loop"), "Loop");
    EXPECT_EQ(WorldMediaFolderName("Dune 2"), "Dune 2");
    const std::string a = WorldMediaFolderName("Dune?"), b = WorldMediaFolderName("Dune!");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.starts_with("Dune ")) << a;
    EXPECT_EQ(a, WorldMediaFolderName("Dune?"));
    EXPECT_EQ(SafeMediaFileName(a), a);
    EXPECT_TRUE(WorldMediaFolderName("../..").starts_with("world ")) << WorldMediaFolderName("../..");
    EXPECT_NE(WorldMediaFolderName(".."), WorldMediaFolderName("../.."));
}

} // namespace
