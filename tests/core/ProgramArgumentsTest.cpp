/*
 * Checks how command-line words become ProgramOptions: which action runs, which world-list folder
 * is chosen, and which words are passed on to name the world to open. A fixed ProgramEnvironment
 * supplies the working directory and the data folder, so relative folders and --xdg resolve to
 * known paths. Further tests cover the usage, version and error texts, the data folder read from
 * the environment, and EnsureFolder in a scratch directory.
 */
#include "ScratchDir.h"
#include "shell/CommandLine.h"
#include "shell/ProfileLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Action = ProgramOptions::Action;
using Words = std::vector<std::string>;

// The first field is the working directory that relative folders resolve against; the second is
// the data folder under which --xdg places the program's own folder.
const ProgramEnvironment kEnv{"/home/ann/muds", "/home/ann/.local/share"};

struct ParseCase {
    const char* what;
    Words args;
    Action action;
    // nullopt means that no folder option was given.
    std::optional<std::string> worldListDir;
    Words words;
    std::string error; // a part of the message, for Action::Error
};

TEST(ProgramArguments, Table) {
    // Options are recognised anywhere before --, words that merely start with a single dash stay
    // words, and the first of --help and --version decides the action. An error found before help
    // wins over it. The folder option takes the next word even when that word looks like an
    // option, and a later folder option replaces an earlier one.
    const std::vector<ParseCase> cases = {
        {"no words", {}, Action::Run, std::nullopt, {}, ""},
        {"world name kept word by word", {"Dark", "Castle"}, Action::Run, std::nullopt,
         {"Dark", "Castle"}, ""},
        {"host and port", {"mud.example.org", "4000"}, Action::Run, std::nullopt,
         {"mud.example.org", "4000"}, ""},
        {"help", {"--help"}, Action::Help, std::nullopt, {}, ""},
        {"short help", {"-h"}, Action::Help, std::nullopt, {}, ""},
        {"help after a world name", {"Castle", "--help"}, Action::Help, std::nullopt, {}, ""},
        {"version", {"--version"}, Action::Version, std::nullopt, {}, ""},
        {"first of help and version wins", {"--version", "--help"}, Action::Version,
         std::nullopt, {}, ""},
        {"-- ends the options", {"--", "--help"}, Action::Run, std::nullopt, {"--help"}, ""},
        {"-- ends them after a folder too", {"--world-list-dir", "/w", "--", "-h", "--xdg"},
         Action::Run, "/w", {"-h", "--xdg"}, ""},
        {"toolkit options are words", {"-platform", "offscreen", "Castle"}, Action::Run,
         std::nullopt, {"-platform", "offscreen", "Castle"}, ""},
        {"a lone dash is a word", {"-"}, Action::Run, std::nullopt, {"-"}, ""},
        {"folder as the next word", {"--world-list-dir", "/srv/muds", "Castle"}, Action::Run,
         "/srv/muds", {"Castle"}, ""},
        {"folder after an equals sign", {"--world-list-dir=/srv/muds"}, Action::Run,
         "/srv/muds", {}, ""},
        {"relative folder taken from the working directory", {"--world-list-dir", "lists/a"},
         Action::Run, "/home/ann/muds/lists/a", {}, ""},
        {"trailing slashes dropped", {"--world-list-dir", "/srv/muds//"}, Action::Run,
         "/srv/muds", {}, ""},
        {"the root stays the root", {"--world-list-dir=/"}, Action::Run, "/", {}, ""},
        {"a folder that looks like an option", {"--world-list-dir", "--help"}, Action::Run,
         "/home/ann/muds/--help", {}, ""},
        {"xdg", {"--xdg"}, Action::Run, "/home/ann/.local/share/tarn32", {}, ""},
        {"the last folder option wins", {"--xdg", "--world-list-dir", "/a"}, Action::Run, "/a",
         {}, ""},
        {"options after the words", {"mud.example.org", "4000", "--xdg"}, Action::Run,
         "/home/ann/.local/share/tarn32", {"mud.example.org", "4000"}, ""},
        {"unknown option", {"--colour"}, Action::Error, std::nullopt, {},
         "unknown option '--colour'"},
        {"unknown option with a value", {"--colour=red"}, Action::Error, std::nullopt, {},
         "unknown option '--colour=red'"},
        {"folder missing", {"Castle", "--world-list-dir"}, Action::Error, std::nullopt, {},
         "'--world-list-dir' needs a folder"},
        {"empty folder", {"--world-list-dir", ""}, Action::Error, std::nullopt, {},
         "not an empty name"},
        {"empty folder after equals", {"--world-list-dir="}, Action::Error, std::nullopt, {},
         "not an empty name"},
        {"flag with a value", {"--xdg=/tmp"}, Action::Error, std::nullopt, {},
         "'--xdg' takes no value"},
        {"an error before help is reported", {"--bad", "--help"}, Action::Error, std::nullopt,
         {}, "unknown option '--bad'"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOptions got = ParseProgramArguments(c.args, kEnv);
        EXPECT_EQ(got.action, c.action);
        if (c.action == Action::Error) {
            // Only a part of the error message is checked, so the wording around that part is free
            // to change.
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
            continue;
        }
        if (c.action != Action::Run)
            continue; // the program prints a text and ends; nothing else counts
        EXPECT_EQ(got.worldListDir, c.worldListDir);
        EXPECT_EQ(got.words, c.words);
    }
}

TEST(ProgramArguments, XdgFolderUnderTheRootHasOneSlash) {
    // Joining the root with the folder name must not produce a double slash.
    EXPECT_EQ(XdgWorldListDir("/"), "/tarn32");
    EXPECT_EQ(XdgWorldListDir("/data"), "/data/tarn32");
}

TEST(ProgramArguments, TextsNameTheProgramAndEndWithALineFeed) {
    const std::string usage = ProgramUsage();
    for (const char* part : {"tarn32 [OPTION...] [WORLD]", "HOST PORT", "--world-list-dir DIR",
                             "--xdg", "--help", "--version", "--"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    // The version text is the program name, a space, the version and a line feed, and the version
    // must not be the word unknown.
    EXPECT_EQ(ProgramVersionText(), std::string("tarn32 ") + ProgramVersion() + "\n");
    EXPECT_STRNE(ProgramVersion(), "unknown");
    // Errors are prefixed with the program name and followed by a hint line that points to --help.
    EXPECT_EQ(ProgramOptionError("unknown option '--x'"),
              "tarn32: unknown option '--x'\nTry 'tarn32 --help' for more information.\n");
}

// The data folder follows the XDG rules: an absolute $XDG_DATA_HOME, else
// ~/.local/share; a relative value is ignored.
class DataFolderTest : public ::testing::Test {
protected:
    // Saves both variables, with nullopt for one that is unset, so TearDown can restore exactly
    // what was there.
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            // A variable that was unset is unset again, instead of being left at a test value.
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(DataFolderTest, FromXdgDataHomeOrHome) {
    ::setenv("HOME", "/home/ann", 1);
    ::setenv("XDG_DATA_HOME", "/data/ann/", 1);
    // A trailing slash is dropped from an absolute XDG_DATA_HOME.
    EXPECT_EQ(DataFolder(), "/data/ann");
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(DataFolder(), "/home/ann/.local/share");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(DataFolder(), "/home/ann/.local/share");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder(), "/home/ann/.local/share");
    // CurrentProgramEnvironment takes its data folder by the same rule.
    EXPECT_EQ(CurrentProgramEnvironment().dataFolder, "/home/ann/.local/share");
}

class EnsureFolderTest : public ScratchDirTest {};

TEST_F(EnsureFolderTest, CreatesParentsAndAcceptsAnExistingFolder) {
    const std::string deep = Path("a/b/tarn32");
    // nullopt means success: all missing parents are created, and a second call on the existing
    // folder succeeds too.
    EXPECT_EQ(EnsureFolder(deep), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_EQ(EnsureFolder(deep), std::nullopt);
}

TEST_F(EnsureFolderTest, AFileInTheWayIsAnError) {
    WriteBytes(Path("taken"), "x");
    // A file at the path, or a file standing where a parent folder should be, gives an error
    // value, and the file is left unchanged.
    EXPECT_NE(EnsureFolder(Path("taken")), std::nullopt);
    EXPECT_NE(EnsureFolder(Path("taken/below")), std::nullopt);
    EXPECT_EQ(ReadBytes(Path("taken")), "x");
}

} // namespace
