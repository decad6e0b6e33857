/*
 * Exercises Profile, an INI-style settings store, against real files under the temporary config
 * home that ConfigHomeTest provides. The reading tests pin down names matched without case,
 * integers parsed like atoi, and the trimming of blanks and of one pair of quotes. The writing
 * tests show that writes wait in memory until Save, which rewrites only the lines it touches,
 * keeps every other byte and line end, and merges keys saved in the meantime by another Profile.
 * The failure tests inject errors into AtomicFileWriter through its static fault hook, which the
 * fixture's TearDown clears.
 */
#include "ConfigHomeFixture.h"

#include "persistence/File.h"
#include "persistence/FileError.h"
#include "shell/Profile.h"
#include "shell/ProfileLocation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <random>
#include <strings.h>
#include <vector>

using namespace std::string_literals;

namespace {

class ProfileTest : public ConfigHomeTest {
protected:
    // path() resolves afresh on each call, so a test that changes XDG_CONFIG_HOME first gets the
    // new location.
    std::string path() const { return ProfilePath("tarn32"); }
    void TearDown() override {
        // s_faultHook is static and shared by every writer, so it is reset here even when an
        // assertion ended the test early and skipped the test's own reset.
        AtomicFileWriter::s_faultHook = nullptr;
        ConfigHomeTest::TearDown();
    }
};

// --- where the profile lives ---------------------------------------------

TEST(ProgramBaseName, DropsFolderAndExtension) {
    // A dot inside a folder name is not taken as an extension, and a leading dot that starts the
    // file name is kept.
    struct Case {
        const char* path;
        const char* base;
    } cases[] = {
        {"/usr/bin/tarn32", "tarn32"},    {"tarn32", "tarn32"},
        {"./build/tarn32.exe", "tarn32"}, {"/opt/a.b/tarn32", "tarn32"},
        {"/opt/.tarn32", ".tarn32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramBaseName(c.path), c.base) << c.path;
}

TEST_F(ProfileTest, PathFollowsXdgConfigHomeElseHomeConfig) {
    EXPECT_EQ(ProfilePath("tarn32"), m_configHome + "/tarn32.INI");

    // HOME is copied into a string before it is changed, because the pointer getenv returned may
    // not stay valid after setenv.
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (m_root + "/home").c_str(), 1);
    // Only an absolute XDG_CONFIG_HOME is used. Unset, empty or relative values fall back to
    // HOME/.config, and a trailing slash is not doubled, so "/" gives the file name right under
    // the root.
    struct Case {
        const char* xdg; // nullptr: unset
        std::string expected;
    } cases[] = {
        {nullptr, m_root + "/home/.config/tarn32.INI"},
        {"", m_root + "/home/.config/tarn32.INI"},
        {"relative/cfg", m_root + "/home/.config/tarn32.INI"},
        {"/etc/xdg-test/", "/etc/xdg-test/tarn32.INI"},
        {"/", "/tarn32.INI"},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(ProfilePath("tarn32"), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // Puts HOME back as it was, or unsets it if it had no value, so later tests see the original
    // environment.
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(ProfileTest, SaveCreatesMissingConfigFolders) {
    ::setenv("XDG_CONFIG_HOME", (m_root + "/deep/er/config").c_str(), 1);
    // Opening a file whose folders do not exist is not an error; loadError stays 0.
    Profile profile(path());
    EXPECT_EQ(profile.loadError(), 0);
    ASSERT_TRUE(profile.WriteProfileInt("Display", "LocalEcho", 0));
    // Save creates all three missing folder levels before writing. A new section is written as its
    // header followed by key=value, each ending in a line feed.
    profile.Save();
    EXPECT_EQ(ReadBytes(m_root + "/deep/er/config/tarn32.INI"), "[Display]\nLocalEcho=0\n");
}

// --- reading --------------------------------------------------------------

TEST_F(ProfileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading) {
    Profile profile(path());
    EXPECT_EQ(profile.loadError(), 0);
    EXPECT_EQ(profile.GetProfileInt("Sounds", "Bell", 1), 1);
    EXPECT_EQ(profile.GetProfileString("font", "FaceName", "System"), "System");
    // With no pending writes, Save does nothing, so reading a missing profile never creates an
    // empty file.
    profile.Save();
    EXPECT_FALSE(FileExists(path()));
}

TEST_F(ProfileTest, NamesCompareWithoutCaseAndFirstMatchWins) {
    // Blanks around the key and the equals sign are ignored when matching. height=99 loses to the
    // earlier hEiGhT, and the second [font] section is never searched, so Weight there reads as
    // missing.
    WriteBytes(path(), "[FONT]\n"
                       "  hEiGhT = 12\n"
                       "height=99\n"
                       "[ World List ]\n"
                       "Selected=3\n"
                       "[font]\n"
                       "Weight=700\n");
    Profile profile(path());
    struct Case {
        const char* section;
        const char* key;
        int expected;
    } cases[] = {
        {"font", "Height", 12},
        {"FONT", "HEIGHT", 12},
        {"Font", "height", 12},
        {"world list", "selected", 3},
        {"WORLD LIST", "SELECTED", 3},
        // Only the first section of a name counts.
        {"font", "Weight", -1},
        // Names must match in full.
        {"fon", "Height", -1},
        {"font", "Heigh", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile.GetProfileInt(c.section, c.key, -1), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(ProfileTest, IntegersFollowAtoi) {
    // Parsing works like atoi but clamps: leading blanks and a sign are taken, digits stop at the
    // first other character, and 0x10 reads as 0. Values beyond int saturate at INT_MAX or INT_MIN
    // instead of wrapping. An empty or blank-only value counts as absent and yields the default.
    struct Case {
        const char* stored; // nullptr: key absent
        int expected;
    } cases[] = {
        {"12abc", 12},
        {" -3", -3},
        {"abc", 0},
        {"+7", 7},
        {"\t5", 5},
        {"0x10", 0},
        {"-", 0},
        {" ", 42}, // blanks only: the value is empty
        {"007", 7},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"", 42},
        {nullptr, 42},
    };
    for (const auto& c : cases) {
        // Each case rewrites the file and opens a new Profile, so nothing read for an earlier case
        // carries over. A null stored value writes just the section header.
        WriteBytes(path(), c.stored ? std::string("[s]\nk=") + c.stored + "\n" : "[s]\n");
        Profile profile(path());
        EXPECT_EQ(profile.GetProfileInt("s", "k", 42), c.expected)
            << (c.stored ? c.stored : "(absent)");
    }
}

TEST_F(ProfileTest, StringsLoseSurroundingBlanksAndQuotesUpToTheBufferSize) {
    std::string longValue(5000, 'x');
    // The y sits at index 4094, the last character kept under MaxStringLength; the check below
    // that the read value ends in y pins that limit exactly.
    longValue[4094] = 'y';
    WriteBytes(path(), "[s]\n"
                       "spaces=  two sides  \n"
                       "tabs=\t\tx y\t\n"
                       "face = \"Courier New\" \n"
                       "inside=\" kept \"\n"
                       "twice=\"\"x\"\"\n"
                       "open=\"abc\n"
                       "quote=\"\n"
                       "pair=\"\"\n"
                       "single='x'\n"
                       "equals=a=b;c\n"
                       "empty=\n"
                       "blank=   \n"
                       "crlf= value \r\n"
                       "long=" +
                           longValue + "  \n" + std::string("nul=ab\0cd\n", 10));
    // The nul line was built with an explicit length, so its zero byte reaches the file; reading
    // ends that value at the zero byte.
    Profile profile(path());
    // Outer blanks are trimmed first. Then one pair of double quotes is removed, but only when the
    // value both starts and ends with one, so "open" and a lone quote keep theirs; single quotes
    // are never removed. A trailing carriage return counts as part of the line end, not of the
    // value.
    struct Case {
        const char* key;
        std::string expected;
    } cases[] = {
        {"spaces", "two sides"},
        {"tabs", "x y"},
        {"face", "Courier New"},
        {"inside", " kept "}, // blanks inside the quotes stay
        {"twice", "\"x\""},  // only one pair goes
        {"open", "\"abc"},    // no pair, nothing dropped
        {"quote", "\""},
        {"pair", ""},
        {"single", "'x'"},
        {"equals", "a=b;c"},
        {"empty", ""},
        {"blank", ""},
        {"crlf", "value"},
        {"long", longValue.substr(0, Profile::MaxStringLength)},
        {"nul", "ab"},
        {"absent", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile.GetProfileString("s", c.key, "dflt"), c.expected) << c.key;
    EXPECT_EQ(profile.GetProfileString("s", "long", "").back(), 'y');
    // The length limit applies to the default too: a 5000-character default comes back cut to
    // MaxStringLength.
    EXPECT_EQ(profile.GetProfileString("s", "absent", longValue).size(), Profile::MaxStringLength);
    // Integers are read from the same text: a quoted or blank-only value.
    EXPECT_EQ(profile.GetProfileInt("s", "blank", 42), 42);
    // The temporary Profile below opens after this rewrite, so it reads the new file, not the
    // profile above.
    WriteBytes(path(), "[s]\nq=\"12\"\n");
    EXPECT_EQ(Profile(path()).GetProfileInt("s", "q", 42), 12);
}

TEST_F(ProfileTest, WritingKeepsTheValueAsGiven) {
    Profile profile(path());
    // The value is stored as given, blanks and quotes included. Reading it back trims the blanks
    // and the outer quote pair, so the round trip returns a b, not the text written.
    ASSERT_TRUE(profile.WriteProfileString("s", "k", " \"a b\" "));
    profile.Save();
    EXPECT_EQ(ReadBytes(path()), "[s]\nk= \"a b\" \n");
    EXPECT_EQ(Profile(path()).GetProfileString("s", "k", ""), "a b");
}

// --- writing --------------------------------------------------------------

TEST_F(ProfileTest, RewriteKeepsEverythingElseByteForByte) {
    const std::string original = "; written by hand\n"
                                 "stray line before any section\n"
                                 "[Tarn32-Summary]\n"
                                 "Bars=3\n"
                                 "\n"
                                 "[FONT]\n"
                                 "HEIGHT = 12 \n"
                                 "Unknown=keep me\n"
                                 "; a comment inside\n"
                                 "\n"
                                 "[MACROS]\n"
                                 "F1=say hello;wave\n";
    WriteBytes(path(), original);
    Profile profile(path());
    // The existing line keeps its own key spelling and everything up to and including the equals
    // sign; only the value and its trailing blank are replaced.
    ASSERT_TRUE(profile.WriteProfileInt("font", "Height", -16));
    ASSERT_TRUE(profile.WriteProfileString("font", "FaceName", "Courier New"));
    ASSERT_TRUE(profile.WriteProfileString("colors", "Background", "255"));
    // A key new to an existing section goes after that section's last non-blank line, before the
    // blank line that parts it from the next section. A section new to the file is appended at its
    // end.
    profile.Save();
    EXPECT_EQ(ReadBytes(path()), "; written by hand\n"
                                 "stray line before any section\n"
                                 "[Tarn32-Summary]\n"
                                 "Bars=3\n"
                                 "\n"
                                 "[FONT]\n"
                                 "HEIGHT =-16\n"
                                 "Unknown=keep me\n"
                                 "; a comment inside\n"
                                 "FaceName=Courier New\n"
                                 "\n"
                                 "[MACROS]\n"
                                 "F1=say hello;wave\n"
                                 "[colors]\n"
                                 "Background=255\n");
    // A fresh Profile rereads the saved file to prove that the rewrite parses as intended.
    Profile again(path());
    EXPECT_EQ(again.GetProfileInt("Font", "height", 0), -16);
    EXPECT_EQ(again.GetProfileString("macros", "f1", ""), "say hello;wave");
}

TEST_F(ProfileTest, NewLinesFollowTheFilesLineEnds) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"empty file", "", "[s]\nk=v\n"},
        {"no final newline", "[s]\na=1", "[s]\na=1\nk=v\n"},
        {"crlf", "[s]\r\na=1\r\n", "[s]\r\na=1\r\nk=v\r\n"},
        {"crlf, no final newline", "[t]\r\na=1", "[t]\r\na=1\r\n[s]\r\nk=v\r\n"},
        {"lone cr at the end", "[s]\na=1\r", "[s]\na=1\r\nk=v\n"},
        {"blank lines stay after the section", "[s]\na=1\n\n\n[t]\n", "[s]\na=1\nk=v\n\n\n[t]\n"},
    };
    // A file without a final line end first gets one in the file's own style, and new lines use
    // that style; an empty file gets line feeds. With a lone CR at the end, a line feed is added
    // to finish that line, while the new line follows the file's plain line feed.
    for (const auto& c : cases) {
        WriteBytes(path(), c.before);
        Profile profile(path());
        ASSERT_TRUE(profile.WriteProfileString("s", "k", "v"));
        profile.Save();
        EXPECT_EQ(ReadBytes(path()), c.after) << c.name;
        Profile again(path());
        EXPECT_EQ(again.GetProfileString("s", "k", ""), "v") << c.name;
        EXPECT_EQ(again.GetProfileString("s", "a", "1"), "1") << c.name;
    }
}

// Each refused case would break the line format: a line end or nul in any part; an equals sign, an
// empty key, a leading [ or ; or an outer blank in a key; a closing bracket or an outer blank in a
// section name.
TEST_F(ProfileTest, TextThatCannotBeOneLineIsRefused) {
    WriteBytes(path(), "[s]\nk=old\n");
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"s", "k", "two\nlines"}, {"s", "k", "cr\r"}, {"s", "k", std::string("nul\0", 4)},
        {"s", "k=x", "v"},        {"s", "", "v"},     {"s", "[t]", "v"},
        {"s", ";k", "v"},         {"s", " k", "v"},   {"s", "k\t", "v"},
        {"s]x", "k", "v"},        {" s", "k", "v"},   {"s\n[t", "k", "v"},
    };
    Profile profile(path());
    for (const auto& c : cases)
        EXPECT_FALSE(profile.WriteProfileString(c.section, c.key, c.value))
            << c.section << "/" << c.key;
    // Refused writes leave nothing pending and do not change what reads return.
    EXPECT_FALSE(profile.hasPendingWrites());
    EXPECT_EQ(profile.GetProfileString("s", "k", ""), "old");
}

TEST_F(ProfileTest, WritesWaitForSaveAndReadBackAtOnce) {
    WriteBytes(path(), "[World List]\nselected=1\n");
    Profile profile(path());
    // The write matches the existing key without regard to case. It is visible to reads on this
    // Profile at once, but the file is untouched until Save, and the saved line keeps the file's
    // own spelling.
    ASSERT_TRUE(profile.WriteProfileInt("world list", "SELECTED", 4));
    EXPECT_EQ(profile.GetProfileInt("World List", "selected", 0), 4);
    EXPECT_TRUE(profile.hasPendingWrites());
    EXPECT_EQ(ReadBytes(path()), "[World List]\nselected=1\n");
    profile.Save();
    EXPECT_FALSE(profile.hasPendingWrites());
    EXPECT_EQ(ReadBytes(path()), "[World List]\nselected=4\n");
}

TEST_F(ProfileTest, WriteNowReachesTheFileAlone) {
    Profile profile(path());
    ASSERT_TRUE(profile.WriteProfileInt("Wrap", "Word", 1));
    // Writing now also carries every pending write out with it, not only its own key.
    ASSERT_TRUE(profile.WriteProfileStringNow("Sounds", "directory", "/x/Sounds"));
    // Both were pending, so both went out; nothing stays behind.
    EXPECT_FALSE(profile.hasPendingWrites());
    Profile again(path());
    EXPECT_EQ(again.GetProfileString("Sounds", "directory", ""), "/x/Sounds");
    EXPECT_EQ(again.GetProfileInt("Wrap", "Word", 0), 1);
}

TEST_F(ProfileTest, SaveKeepsKeysWrittenMeanwhileByOthers) {
    WriteBytes(path(), "[Sounds]\nBell=1\n");
    Profile mine(path());
    ASSERT_TRUE(mine.WriteProfileInt("Sounds", "Bell", 0));

    // Another copy of the program saves its bar layout in the meantime.
    Profile other(path());
    ASSERT_TRUE(other.WriteProfileString("Tarn32-Summary", "Bars", "3"));
    ASSERT_TRUE(other.WriteProfileInt("Sounds", "Trigger", 0));
    other.Save();

    // mine saves after other. The result keeps other's new section and key along with mine's Bell,
    // so Save merges its own pending writes into the file as it is now, not as mine loaded it.
    mine.Save();
    Profile result(path());
    EXPECT_EQ(result.GetProfileInt("Sounds", "Bell", -1), 0);
    EXPECT_EQ(result.GetProfileInt("Sounds", "Trigger", -1), 0);
    EXPECT_EQ(result.GetProfileString("Tarn32-Summary", "Bars", ""), "3");
    // What is in memory after the save is what is on disk.
    EXPECT_EQ(mine.GetProfileString("Tarn32-Summary", "Bars", ""), "3");
}

// --- damaged input ----------------------------------------------------------

TEST_F(ProfileTest, DamagedFilesKeepWhatCanBeRead) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"binary junk around a key",
         "\x00\xff\xfe[\x01\n\x7f=\x80\n[font]\nHeight=12\n\xff\xff\x00"s, "font", "Height", "12"},
        {"no trailing newline", "[font]\nHeight=12", "font", "Height", "12"},
        {"crlf", "[font]\r\nHeight=12\r\n", "font", "Height", "12"},
        {"unterminated section name", "[font\nHeight=12\n", "font", "Height", "12"},
        {"key without a value", "[font]\nHeight\nWeight=700\n", "font", "Weight", "700"},
        {"value without a key", "[font]\n=5\nWeight=700\n", "font", "Weight", "700"},
        {"very long line first", std::string(1 << 20, 'z') + "\n[font]\nHeight=12\n", "font",
         "Height", "12"},
        {"very long section line", "[" + std::string(100000, 's') + "]\n[font]\nHeight=12\n",
         "font", "Height", "12"},
        {"only newlines", "\n\n\r\n\r\r\n", "font", "Height", "(none)"},
    };
    // Each damaged file must load with loadError 0 and still yield the key that follows the
    // damage. A header with no closing bracket still opens the section named up to the line end,
    // and a line with no value or no key does not stop the lines after it.
    for (const auto& c : cases) {
        WriteBytes(path(), c.bytes);
        Profile profile(path());
        EXPECT_EQ(profile.loadError(), 0) << c.name;
        EXPECT_EQ(profile.GetProfileString(c.section, c.key, "(none)"), c.expected) << c.name;

        // A rewrite appends what is new and keeps every byte that was there.
        ASSERT_TRUE(profile.WriteProfileString("Added", "k", "v")) << c.name;
        profile.Save();
        std::string after = ReadBytes(path());
        // The original bytes must survive as an exact prefix, so the added section can only be
        // appended, even after junk, a missing final newline or a megabyte-long line.
        ASSERT_GE(after.size(), c.bytes.size()) << c.name;
        EXPECT_EQ(after.substr(0, c.bytes.size()), c.bytes) << c.name;
        Profile again(path());
        EXPECT_EQ(again.GetProfileString(c.section, c.key, "(none)"), c.expected) << c.name;
        EXPECT_EQ(again.GetProfileString("Added", "k", ""), "v") << c.name;
    }
}

// Random bytes drawn mostly from the characters that carry meaning: whatever
// the input, writing one key changes that key and no other.
TEST_F(ProfileTest, RandomInputWriteChangesOnlyTheKeyWritten) {
    // The nul is appended separately because a std::string built from a plain char pointer stops
    // at the first zero byte.
    const std::string alphabet = std::string("[]=;\r\n \tabAB\xff", 13) + std::string(1, '\0');
    // Besides the four names that are written, the empty name and one with an inner blank are only
    // ever read.
    const char* names[] = {"a", "b", "A", "ab", "", "B a"};
    // A fixed seed gives the same inputs on every run, so the input printed by a failure can be
    // replayed.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // Each input is 0 to 79 bytes long.
        std::size_t length = rng() % 80;
        for (std::size_t i = 0; i < length; ++i)
            bytes += alphabet[rng() % alphabet.size()];
        WriteBytes(path(), bytes);

        Profile before(path());
        std::vector<std::string> seen;
        for (const char* s : names)
            for (const char* k : names)
                seen.push_back(before.GetProfileString(s, k, "(none)"));

        // Only the first four names are picked for writing, and the write must accept each of
        // them.
        const char* section = names[rng() % 4];
        const char* key = names[rng() % 4];
        // A second Profile does the writing, so the before snapshot taken above stays as it was
        // read.
        Profile profile(path());
        ASSERT_TRUE(profile.WriteProfileString(section, key, "new value"));
        profile.Save();

        Profile after(path());
        std::size_t i = 0;
        for (const char* s : names) {
            for (const char* k : names) {
                // Names compare without case, so writing a also changes what A reads. Every other
                // section and key pair must read exactly as before.
                bool written = ::strcasecmp(s, section) == 0 && ::strcasecmp(k, key) == 0;
                EXPECT_EQ(after.GetProfileString(s, k, "(none)"), written ? "new value" : seen[i])
                    << "round " << round << " " << s << "/" << k << " input "
                    << ::testing::PrintToString(bytes);
                ++i;
            }
        }
    }
}

// --- failures ---------------------------------------------------------------

TEST_F(ProfileTest, FailedSaveLeavesTheOldFileAndKeepsTheWrites) {
    // CRLF line ends and a comment line show that a failed save followed by a good one still
    // rewrites only the one value.
    const std::string original = "[font]\r\nHeight=12\r\n; mine\r\n";
    // One round for each named step of the atomic write; each round makes that step throw a
    // disk-full error.
    for (const char* failing : {"write", "fsync", "rename"}) {
        WriteBytes(path(), original);
        std::size_t entries = EntryCount(m_configHome);
        Profile profile(path());
        ASSERT_TRUE(profile.WriteProfileInt("font", "Height", 20));

        // The hook is a lambda with no capture, so the step to fail reaches it through a static
        // variable.
        static const char* s_failing;
        s_failing = failing;
        // The hook is called with the name of each step as the writer reaches it, and it throws
        // only at the chosen step.
        AtomicFileWriter::s_faultHook = [](const char* step) {
            if (std::string_view(step) == s_failing)
                throw CFileException(FileDiskFull, "tarn32.INI", ENOSPC);
        };
        try {
            profile.Save();
            ADD_FAILURE() << "Save succeeded with " << failing << " failing";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, FileDiskFull) << failing;
        }
        AtomicFileWriter::s_faultHook = nullptr;

        // After any failing step, the old file is intact to the byte, no temporary file is left in
        // the folder, and the write stays pending for a retry.
        EXPECT_EQ(ReadBytes(path()), original) << failing;
        EXPECT_EQ(EntryCount(m_configHome), entries) << failing << ": temporary file left";
        EXPECT_TRUE(profile.hasPendingWrites()) << failing;

        // With the hook cleared, the same pending write saves, so a failure left the in-memory
        // state usable.
        profile.Save();
        EXPECT_EQ(ReadBytes(path()), "[font]\r\nHeight=20\r\n; mine\r\n") << failing;
    }
}

TEST_F(ProfileTest, UnreadableProfileIsNeverOverwritten) {
    // A folder where the file should be cannot be read, even by root.
    std::filesystem::create_directories(path());
    // A folder at the profile's path makes loading fail, so loadError is nonzero and reads fall
    // back to their defaults.
    WriteBytes(path() + "/inside", "keep");
    Profile profile(path());
    EXPECT_NE(profile.loadError(), 0);
    EXPECT_EQ(profile.GetProfileInt("Sounds", "Bell", 1), 1);
    ASSERT_TRUE(profile.WriteProfileInt("Sounds", "Bell", 0));
    // Save throws rather than replace the folder, and afterwards the folder's contents and the
    // pending write are both still there.
    EXPECT_THROW(profile.Save(), CFileException);
    EXPECT_EQ(ReadBytes(path() + "/inside"), "keep");
    EXPECT_TRUE(profile.hasPendingWrites());
}

} // namespace
