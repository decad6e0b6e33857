/*
 * Tests how MudAppSettings reads its settings from the profile file, applies defaults and limits,
 * and writes them back. Each test gets its own config home from ConfigHomeTest and a startup
 * directory made in SetUp. Loaded() copies a program start by building MudAppSettings on that
 * directory and loading from the profile at ProfilePath. Saving goes through a Profile, and write
 * failures are forced with AtomicFileWriter::s_faultHook, which TearDown clears.
 */
#include "ConfigHomeFixture.h"

#include "persistence/File.h"
#include "persistence/FileError.h"
#include "shell/MudAppSettings.h"
#include "shell/Profile.h"
#include "shell/ProfileLocation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

class AppSettingsTest : public ConfigHomeTest {
protected:
    // Made before each test so that the default Sounds folder has a parent to be created in.
    void SetUp() override {
        ConfigHomeTest::SetUp();
        m_startup = m_root + "/start";
        std::filesystem::create_directories(m_startup);
    }
    // The hook is static; clearing it here as well covers a test that ended before resetting it.
    void TearDown() override {
        AtomicFileWriter::s_faultHook = nullptr;
        ConfigHomeTest::TearDown();
    }
    std::string path() const { return ProfilePath("tarn32"); }

    // A run of the program as far as reading the settings.
    MudAppSettings Loaded() {
        MudAppSettings app(m_startup);
        Profile profile(path());
        // The load must report no file error. The returned copy holds the settings as read.
        EXPECT_FALSE(app.LoadSettings(profile).has_value());
        return app;
    }

    std::string m_startup;
};

TEST_F(AppSettingsTest, NoProfileGivesEveryDefaultAndRecordsTheSoundsFolder) {
    MudAppSettings app(m_startup);
    // PlatformKind is 0 before loading and the Linux value after it, as checked below.
    EXPECT_EQ(app.PlatformKind(), 0);
    Profile profile(path());
    EXPECT_FALSE(app.LoadSettings(profile).has_value());

    // expected starts from AppSettings' own defaults, so every field not set here must equal its
    // default as well.
    AppSettings expected;
    expected.m_font = LogFont::SystemFont();
    expected.m_background = 0;
    expected.m_foreground = 0xFFFFFF;
    expected.m_bellSound = 1;
    expected.m_triggerSounds = 1;
    expected.m_connectSound = 0;
    expected.m_wrapToScreen = 0;
    expected.m_wordWrap = 0;
    expected.m_indentWrapped = 0;
    expected.m_localEcho = 1;
    expected.m_characterSet = CharacterSet::Automatic; // the profile's default
    EXPECT_EQ(app.settings(), expected);
    EXPECT_TRUE(app.settings().m_font.isSystemFont());
    EXPECT_EQ(app.settings().m_font.faceName, "System");
    EXPECT_EQ(app.PlatformKind(), MudAppSettings::PlatformKindLinux);
    EXPECT_NE(app.PlatformKind(), 1);

    // Written at once, not at the end of the run.
    EXPECT_EQ(app.SoundsDirectory(), m_startup + "/Sounds");
    // Loading alone writes the profile, and at this point the file holds just the Sounds
    // directory.
    EXPECT_EQ(ReadBytes(path()), "[Sounds]\ndirectory=" + m_startup + "/Sounds\n");
    EXPECT_TRUE(std::filesystem::is_directory(m_startup + "/Sounds"));
    // False here shows that the write already reached the file rather than waiting in the profile.
    EXPECT_FALSE(profile.hasPendingWrites());

    // A full save writes every section in this order, even at defaults. Height=0 stands for the
    // system font, so no other font keys are written, and [Log] is missing because its key is
    // written only once changed.
    app.SaveSettings(profile);
    EXPECT_EQ(ReadBytes(path()), "[Sounds]\n"
                                 "directory=" +
                                     m_startup +
                                     "/Sounds\n"
                                     "Bell=1\n"
                                     "Trigger=1\n"
                                     "ConnectBeep=0\n"
                                     "[font]\n"
                                     "Height=0\n"
                                     "[colors]\n"
                                     "Background=0\n"
                                     "Foreground=16777215\n"
                                     "[Wrap]\n"
                                     "Screen=0\n"
                                     "Word=0\n"
                                     "Indent=0\n"
                                     "[Display]\n"
                                     "LocalEcho=1\n"
                                     "GameDataBar=1\n"
                                     "Timers=1\n"
                                     "[Text]\n"
                                     "CharacterSet=0\n"
                                     "[Telnet]\n"
                                     "ShowNegotiation=0\n"
                                     "[Accessibility]\n"
                                     "ScreenReader=0\n"
                                     "[Speech]\n"
                                     "Rate=0\n"
                                     "Volume=100\n"
                                     "WhileInactive=1\n"
                                     "BackgroundWorlds=0\n"
                                     "[Scrollback]\n"
                                     "Lines=500\n"
                                     "Split=1\n");
}

TEST_F(AppSettingsTest, StoredFontIsReadWithItsLimits) {
    // Italic=257 is held in a byte, so only its low byte remains, and the 40-character face name
    // is cut to 31. Width, CharSet and Quality in the file are ignored: expected keeps them at
    // their defaults.
    WriteBytes(path(), "[font]\n"
                       "Height=-13\n"
                       "Weight=700\n"
                       "Italic=257\n"
                       "Underline=1\n"
                       "PitchAndFamily=49\n"
                       "FaceName=" +
                           std::string(40, 'F') +
                           "\n"
                           "Width=8\n"
                           "CharSet=2\n"
                           "Quality=3\n");
    LogFont expected;
    expected.height = -13;
    expected.weight = 700;
    expected.italic = 1; // the low byte of 257
    expected.underline = 1;
    expected.pitchAndFamily = 49;
    expected.faceName = std::string(31, 'F');
    EXPECT_EQ(Loaded().settings().m_font, expected);
}

TEST_F(AppSettingsTest, HandEditedFontLinesGiveTheFace) {
    // Blanks around '=' and quotes around a value are dropped.
    WriteBytes(path(), "[font]\n"
                       "Height = 12\n"
                       "FaceName = \"Courier New\"\n");
    const LogFont font = Loaded().settings().m_font;
    EXPECT_EQ(font.height, 12);
    EXPECT_EQ(font.faceName, "Courier New");
}

// A height of 0, an unreadable height or no height all make the whole font the system font,
// discarding the stored weight, italic and face.
TEST_F(AppSettingsTest, FontHeightZeroMeansTheSystemFontWhateverElseIsStored) {
    struct Case {
        const char* name;
        std::string font;
    } cases[] = {
        {"height 0", "[font]\nHeight=0\nWeight=700\nItalic=1\nFaceName=Courier\n"},
        {"height unreadable", "[font]\nHeight=big\nFaceName=Courier\n"},
        {"no height", "[font]\nFaceName=Courier\n"},
    };
    for (const auto& c : cases) {
        WriteBytes(path(), c.font);
        EXPECT_EQ(Loaded().settings().m_font, LogFont::SystemFont()) << c.name;
    }
}

// A font with a height but no face takes the name System.
TEST_F(AppSettingsTest, MissingFaceNameIsSystem) {
    WriteBytes(path(), "[font]\nHeight=16\n");
    EXPECT_EQ(Loaded().settings().m_font.faceName, "System");
}

TEST_F(AppSettingsTest, ChangedSettingsSurviveARestartExceptUnstoredFontFields) {
    {
        // The block ends this run before the reload below, like a restart.
        MudAppSettings app = Loaded();
        Profile profile(path());
        AppSettings& s = app.settings();
        s.m_font.height = -16;
        s.m_font.weight = 400;
        s.m_font.italic = 1;
        s.m_font.underline = 0;
        s.m_font.pitchAndFamily = 0x31;
        s.m_font.faceName = "DejaVu Sans Mono";
        s.m_font.width = 9;       // not stored
        s.m_font.charSet = 204;   // not stored
        s.m_font.quality = 5;     // not stored
        s.m_font.escapement = 10; // not stored
        s.m_background = 0x00FF0000;
        s.m_foreground = 0x0000FF00;
        s.m_bellSound = 0;
        s.m_triggerSounds = 0;
        s.m_connectSound = 1;
        s.m_wrapToScreen = 1;
        s.m_wordWrap = 1;
        s.m_indentWrapped = 1;
        s.m_localEcho = 0;
        app.SaveSettings(profile);
        std::string text = ReadBytes(path());
        EXPECT_NE(text.find("Background=16711680\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Foreground=65280\n"), std::string::npos) << text;
        EXPECT_NE(text.find("FaceName=DejaVu Sans Mono\n"), std::string::npos) << text;
    }
    // The expected font leaves width, charSet, quality and escapement at LogFont's defaults,
    // because those fields are not written.
    MudAppSettings again = Loaded();
    const AppSettings& s = again.settings();
    LogFont font;
    font.height = -16;
    font.weight = 400;
    font.italic = 1;
    font.pitchAndFamily = 0x31;
    font.faceName = "DejaVu Sans Mono";
    EXPECT_EQ(s.m_font, font);
    EXPECT_EQ(s.m_background, 0x00FF0000u);
    EXPECT_EQ(s.m_foreground, 0x0000FF00u);
    EXPECT_EQ(s.m_bellSound, 0);
    EXPECT_EQ(s.m_triggerSounds, 0);
    EXPECT_EQ(s.m_connectSound, 1);
    EXPECT_EQ(s.m_wrapToScreen, 1);
    EXPECT_EQ(s.m_wordWrap, 1);
    EXPECT_EQ(s.m_indentWrapped, 1);
    EXPECT_EQ(s.m_localEcho, 0);
}

TEST_F(AppSettingsTest, SpeechSettingsSurviveARestartWithinTheirLimits) {
    {
        MudAppSettings app = Loaded();
        Profile profile(path());
        AppSettings& s = app.settings();
        s.m_speechRate = -35;
        s.m_speechVolume = 60;
        s.m_speakInactive = 0;
        s.m_speakBackground = 1;
        app.SaveSettings(profile);
    }
    const AppSettings again = Loaded().settings();
    EXPECT_EQ(again.m_speechRate, -35);
    EXPECT_EQ(again.m_speechVolume, 60);
    EXPECT_EQ(again.m_speakInactive, 0);
    EXPECT_EQ(again.m_speakBackground, 1);

    // Hand-edited values beyond the speech server's range are held to it;
    // any number but 0 switches an option on.
    WriteBytes(path(), "[Speech]\nRate=500\nVolume=-1000\nWhileInactive=7\nBackgroundWorlds=-1\n");
    const AppSettings edited = Loaded().settings();
    EXPECT_EQ(edited.m_speechRate, 100);
    EXPECT_EQ(edited.m_speechVolume, -100);
    EXPECT_EQ(edited.m_speakInactive, 1);
    EXPECT_EQ(edited.m_speakBackground, 1);
}

TEST_F(AppSettingsTest, ScrollbackSettingsSurviveARestartWithinTheirLimits) {
    {
        MudAppSettings app = Loaded();
        Profile profile(path());
        app.settings().m_scrollbackLines = 250000;
        app.settings().m_splitOnScroll = 0;
        app.SaveSettings(profile);
    }
    const AppSettings again = Loaded().settings();
    EXPECT_EQ(again.m_scrollbackLines, 250000);
    EXPECT_EQ(again.m_splitOnScroll, 0);

    // Lines is held between 100 and 1000000: 5000000 gives 1000000 and -4 gives 100. Split=3
    // counts as on, and a missing Split stays 1.
    struct Case {
        const char* stored;
        int lines;
        int split;
    } cases[] = {
        {"[Scrollback]\nLines=5000000\nSplit=3\n", 1000000, 1},
        {"[Scrollback]\nLines=-4\nSplit=0\n", 100, 0},
        {"[Scrollback]\nLines=lots\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(path(), c.stored);
        const AppSettings edited = Loaded().settings();
        // A number that does not read is 0, held to the fewest lines.
        EXPECT_EQ(edited.m_scrollbackLines, c.lines == 0 ? 100 : c.lines);
        EXPECT_EQ(edited.m_splitOnScroll, c.split);
    }
}

// Gagged lines go into the log unless the player turns that off; the key
// is written only from then on, so a profile that never changed it stays
// as it was.
TEST_F(AppSettingsTest, GaggedLinesInTheLogSurviveARestart) {
    // With nothing stored the default is 1.
    EXPECT_EQ(Loaded().settings().m_logGagged, 1);
    {
        MudAppSettings app = Loaded();
        Profile profile(path());
        app.SaveSettings(profile);
    }
    // Saving at the default writes no [Log] section at all.
    EXPECT_EQ(ReadBytes(path()).find("[Log]"), std::string::npos);
    for (int value : {0, 1}) {
        MudAppSettings app = Loaded();
        Profile profile(path());
        app.settings().m_logGagged = value;
        app.SaveSettings(profile);
        EXPECT_EQ(Loaded().settings().m_logGagged, value);
        // Once the value has been set, the key is written even at 1.
        EXPECT_NE(ReadBytes(path()).find("[Log]\nGaggedLines=" + std::to_string(value)),
                  std::string::npos);
    }
}

TEST_F(AppSettingsTest, SystemFontSavesOnlyItsHeight) {
    WriteBytes(path(), "[font]\nHeight=12\nWeight=700\nFaceName=Courier\n");
    MudAppSettings app = Loaded();
    app.settings().m_font = LogFont::SystemFont();
    Profile profile(path());
    app.SaveSettings(profile);
    // The other keys stay as they were, and are ignored while the height is 0.
    EXPECT_EQ(ReadBytes(path()).substr(0, 44), "[font]\nHeight=0\nWeight=700\nFaceName=Courier\n");
    EXPECT_EQ(Loaded().settings().m_font, LogFont::SystemFont());
}

// The cases show the rule: leading blanks are skipped and reading stops at the first non-digit,
// but a result of 0 counts only when the text begins with '0'. So " 0" and "+0" give the default
// while "0abc" gives 0. -1 wraps to 32 bits and an overflow stops at 0x7FFFFFFF.
TEST(ProfileColour, ReadingRules) {
    struct Case {
        const char* text;
        std::uint32_t expected; // with 0x123456 as the default
    } cases[] = {
        {"none", 0x123456}, {"abc", 0x123456}, {"", 0x123456},
        {"NONE", 0x123456}, {" 0", 0x123456},  {"0", 0},
        {"0abc", 0},        {"00012", 12},     {"255", 255},
        {"12abc", 12},      {" 5", 5},         {"16777215", 0xFFFFFF},
        {"-1", 0xFFFFFFFF}, {"+0", 0x123456},  {"99999999999", 0x7FFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileColour(c.text, 0x123456), c.expected) << '"' << c.text << '"';
}

TEST_F(AppSettingsTest, ColoursFromTheProfile) {
    struct Case {
        const char* stored; // nullptr: absent
        std::uint32_t background, foreground;
    } cases[] = {
        {nullptr, 0, 0xFFFFFF}, {"none", 0, 0xFFFFFF}, {"0", 0, 0},
        {"abc", 0, 0xFFFFFF},   {"255", 255, 255},
        // Edited by hand: the blanks and quotes around a value do not count.
        {" 0", 0, 0}, {" \"0\" ", 0, 0}, {"\"none\"", 0, 0xFFFFFF},
    };
    // A missing or unreadable value keeps the default background 0 and foreground 0xFFFFFF. Unlike
    // a direct ParseProfileColour call, " 0" reads as 0 here because the profile strips the blanks
    // first.
    for (const auto& c : cases) {
        WriteBytes(path(), c.stored ? std::string("[colors]\nBackground=") + c.stored +
                                          "\nForeground=" + c.stored + "\n"
                                    : "");
        MudAppSettings app = Loaded();
        EXPECT_EQ(app.settings().m_background, c.background) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(app.settings().m_foreground, c.foreground) << (c.stored ? c.stored : "absent");
    }
}

// 0xFFFFFFFF is written as the signed 32-bit -1 and reads back as the same unsigned value.
TEST_F(AppSettingsTest, NegativeColourRoundTripsAsA32BitLong) {
    MudAppSettings app = Loaded();
    app.settings().m_foreground = 0xFFFFFFFF;
    Profile profile(path());
    app.SaveSettings(profile);
    EXPECT_NE(ReadBytes(path()).find("Foreground=-1\n"), std::string::npos);
    EXPECT_EQ(Loaded().settings().m_foreground, 0xFFFFFFFFu);
}

// Without LoadSettings, SaveSettings writes nothing. A missing file is not created, and an
// existing one keeps its CRLF line ends and comment line byte for byte.
TEST_F(AppSettingsTest, SaveWithoutLoadLeavesTheProfileUntouched) {
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
    } cases[] = {{"no file", nullptr}, {"existing file", "[Sounds]\r\nBell=0\r\n;x"}};
    for (const auto& c : cases) {
        std::filesystem::remove(path());
        if (c.before)
            WriteBytes(path(), c.before);
        MudAppSettings app(m_startup);
        app.settings().m_bellSound = 1;
        Profile profile(path());
        app.SaveSettings(profile);
        EXPECT_FALSE(profile.hasPendingWrites()) << c.name;
        if (c.before) {
            EXPECT_EQ(ReadBytes(path()), c.before) << c.name;
        } else {
            EXPECT_FALSE(FileExists(path())) << c.name;
        }
        EXPECT_FALSE(app.settingsLoaded()) << c.name;
    }
}

// All cases run in one test, so each starts by removing the profile and the Sounds folder left by
// the case before.
TEST_F(AppSettingsTest, SoundsFolderCases) {
    struct Case {
        const char* name;
        std::string stored;      // "" : not in the profile
        std::string expectedDir; // what SoundsDirectory() gives
        bool fileInTheWay;       // a plain file already has the folder's name
        bool expectFolder;       // a folder of that name exists afterwards
    } cases[] = {
        {"default", "", m_startup + "/Sounds", false, true},
        {"stored elsewhere", m_root + "/mysounds", m_root + "/mysounds", false, true},
        {"a file has the name", "", m_startup + "/Sounds", true, false},
        {"parent missing: ignored", m_root + "/no/such/Sounds", m_root + "/no/such/Sounds", false,
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path());
        std::filesystem::remove_all(m_startup + "/Sounds");
        if (!c.stored.empty())
            WriteBytes(path(), "[Sounds]\ndirectory=" + c.stored + "\n");
        // The folder is not made over an existing file and the file is left as it was, yet
        // SoundsDirectory still names that path.
        if (c.fileInTheWay)
            WriteBytes(m_startup + "/Sounds", "not a folder");
        std::string before = ReadBytes(path());

        MudAppSettings app = Loaded();
        EXPECT_EQ(app.SoundsDirectory(), c.expectedDir) << c.name;
        // A stored folder whose parent does not exist is kept as the setting but is not created.
        EXPECT_EQ(std::filesystem::is_directory(c.expectedDir), c.expectFolder) << c.name;
        if (c.fileInTheWay) {
            EXPECT_EQ(ReadBytes(m_startup + "/Sounds"), "not a folder") << c.name;
        }
        // A stored folder leaves the profile unchanged, while a default one is written under
        // [Sounds] directory.
        if (!c.stored.empty()) {
            EXPECT_EQ(ReadBytes(path()), before) << c.name << ": a stored folder is not rewritten";
        } else {
            EXPECT_EQ(Profile(path()).GetProfileString("Sounds", "directory", ""), c.expectedDir)
                << c.name;
        }
    }
}

// The hook makes the rename step fail, so the immediate write of the Sounds directory during
// loading fails. The load still finishes and returns the error instead of throwing.
TEST_F(AppSettingsTest, FailedImmediateWriteIsReportedAndRetriedAtTheEnd) {
    WriteBytes(path(), "[Display]\nLocalEcho=0\n");
    MudAppSettings app(m_startup);
    Profile profile(path());
    AtomicFileWriter::s_faultHook = [](const char* step) {
        if (std::string_view(step) == "rename")
            throw CFileException(FileAccessDenied, "tarn32.INI", EACCES);
    };
    std::optional<CFileException> error = app.LoadSettings(profile);
    AtomicFileWriter::s_faultHook = nullptr;

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, FileAccessDenied);
    EXPECT_TRUE(app.settingsLoaded());
    EXPECT_EQ(app.settings().m_localEcho, 0);
    // The failed write left the file as it was before.
    EXPECT_EQ(ReadBytes(path()), "[Display]\nLocalEcho=0\n");

    // With the hook gone, the end-of-run save also writes the Sounds entry that failed earlier.
    app.SaveSettings(profile);
    EXPECT_EQ(Profile(path()).GetProfileString("Sounds", "directory", ""), m_startup + "/Sounds");
}

TEST_F(AppSettingsTest, FailedSaveAtTheEndThrowsAndKeepsTheOldProfile) {
    MudAppSettings app = Loaded();
    std::string before = ReadBytes(path());
    app.settings().m_localEcho = 0;
    Profile profile(path());
    // A failure at the write step makes SaveSettings throw, and the file keeps its previous
    // content.
    AtomicFileWriter::s_faultHook = [](const char* step) {
        if (std::string_view(step) == "write")
            throw CFileException(FileDiskFull, "tarn32.INI", ENOSPC);
    };
    EXPECT_THROW(app.SaveSettings(profile), CFileException);
    AtomicFileWriter::s_faultHook = nullptr;
    EXPECT_EQ(ReadBytes(path()), before);
}

// The startup directory is taken when the object is constructed, so a later chdir does not move
// it. canonical resolves m_startup the same way the captured path is compared. Until LoadSettings
// runs, PlatformKind is 0 and the settings are the defaults.
TEST_F(AppSettingsTest, StartupDirectoryIsTheDirectoryAtConstruction) {
    std::string previous = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(m_startup.c_str()), 0);
    MudAppSettings app;
    ASSERT_EQ(::chdir(m_root.c_str()), 0);
    std::string captured = app.StartupDirectory();
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(captured, std::filesystem::canonical(m_startup).string());
    EXPECT_EQ(app.PlatformKind(), 0);
    EXPECT_EQ(app.settings(), AppSettings{});
}

} // namespace
