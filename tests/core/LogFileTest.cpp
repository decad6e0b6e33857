/*
 * Checks WorldLog: Start takes a path and a callback that is asked only when the file already
 * exists, and Write, Flush and Stop report through optional strings, where nullopt means success.
 * The cases cover new files, the overwrite, append and cancel answers, files that cannot be
 * opened, buffering up to LogFile::kBufferSize, the write-out when a log is destroyed, and
 * repeated write errors on a full device. One log keeps running across connections until Stop.
 */
#include "connection/LogFile.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives each test a WorldLog and a counter for the existing-file question, on top of a scratch
// folder.
class LogFileTest : public ScratchDirTest {
protected:
    // Starts logging at path, answering the "File already exists" dialog
    // with choice; counts how often that dialog was asked.
    std::optional<std::string> Start(const std::string& path,
                                     ExistingLogChoice choice = ExistingLogChoice::Overwrite) {
        // The callback is the only place the question is answered, so asked counts exactly how
        // often Start consulted it.
        return log.Start(path, [this, choice] {
            ++asked;
            return choice;
        });
    }

    WorldLog log;
    int asked = 0;
};

// A new file is opened without the question, and bytes go out as given: "\r\n" and "\n" both stay
// as written.
TEST_F(LogFileTest, NewFileIsCreatedWithoutAskingAndKeepsLineFeeds) {
    const std::string path = Path("session.log");
    EXPECT_EQ(Start(path), std::nullopt);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(log.IsLogging());
    EXPECT_EQ(log.Write("%%% Connected to mud on port 4000.\n"), std::nullopt);
    EXPECT_EQ(log.Write("line one\r\nline two\n"), std::nullopt);
    EXPECT_EQ(log.Stop(), "Log file closed.");
    EXPECT_FALSE(log.IsLogging());
    EXPECT_EQ(ReadBytes(path), "%%% Connected to mud on port 4000.\nline one\r\nline two\n");
}

// Each case writes the file afresh, so every answer starts from the same "old text\n".
TEST_F(LogFileTest, ExistingFileChoices) {
    struct Case {
        ExistingLogChoice choice;
        std::optional<std::string> message;
        bool logging;
        std::string after;
    };
    const Case cases[] = {
        {ExistingLogChoice::Overwrite, std::nullopt, true, "new\n"},
        {ExistingLogChoice::Append, std::nullopt, true, "old text\nnew\n"},
        {ExistingLogChoice::Cancel, "File logging operation Canceled.", false, "old text\n"},
    };
    for (const Case& c : cases) {
        const std::string path = Path("existing.log");
        WriteBytes(path, "old text\n");
        asked = 0;
        // Only Cancel produces a message, and it leaves logging off.
        EXPECT_EQ(Start(path, c.choice), c.message);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(log.IsLogging(), c.logging);
        // After a cancel this write finds logging off, which is why the file still holds only the
        // old text.
        log.Write("new\n");
        log.Stop();
        EXPECT_EQ(ReadBytes(path), c.after) << static_cast<int>(c.choice);
    }
}

// A path in a folder that does not exist fails to open; the message joins a fixed heading and the
// reason with a newline.
TEST_F(LogFileTest, OpenFailureLeavesLoggingOff) {
    const auto message = Start(Path("no-such-folder/session.log"));
    EXPECT_EQ(message, "Error opening Log file for writing:\nFile not found.");
    EXPECT_FALSE(log.IsLogging());
}

// The callback deletes the file before answering Append; Start then reports not found and does not
// create a new file.
TEST_F(LogFileTest, AppendToAFileThatVanishedAfterTheQuestionIsAnErrorNotANewFile) {
    const std::string path = Path("gone.log");
    WriteBytes(path, "x");
    const auto message = log.Start(path, [&] {
        std::filesystem::remove(path);
        return ExistingLogChoice::Append;
    });
    EXPECT_EQ(message, "Error opening Log file for writing:\nFile not found.");
    EXPECT_FALSE(log.IsLogging());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Stop gives the same message whether or not a log was open.
TEST_F(LogFileTest, SwitchingOffAlwaysSaysClosed) {
    EXPECT_EQ(log.Stop(), "Log file closed.");
    Start(Path("a.log"));
    EXPECT_EQ(log.Stop(), "Log file closed.");
}

// Connect and disconnect lines are plain text to the log, so two sessions end up one after the
// other in one file.
TEST_F(LogFileTest, OneLogSpansEverythingWrittenUntilSwitchedOff) {
    const std::string path = Path("two-connections.log");
    Start(path);
    log.Write("%%% Connected to a on port 1.\nfirst\n%%% Disconnected from server.\n");
    log.Write("%%% Connected to a on port 1.\nsecond\n");
    log.Stop();
    EXPECT_EQ(ReadBytes(path), "%%% Connected to a on port 1.\nfirst\n%%% Disconnected from "
                               "server.\n%%% Connected to a on port 1.\nsecond\n");
}

// "small\n" (6 bytes) stays buffered until Flush; a write of a whole buffer goes out at once, so
// the file grows to 6 + kBufferSize bytes with nothing pending.
TEST_F(LogFileTest, BufferedTextReachesTheFileOnFlushAndWhenFull) {
    const std::string path = Path("buffered.log");
    Start(path);
    log.Write("small\n");
    EXPECT_TRUE(log.File()->HasPending());
    EXPECT_EQ(log.Flush(), std::nullopt);
    EXPECT_EQ(ReadBytes(path), "small\n");

    const std::string big(LogFile::kBufferSize, 'x');
    log.Write(big);
    EXPECT_FALSE(log.File()->HasPending());
    EXPECT_EQ(ReadBytes(path).size(), 6 + big.size());
}

TEST_F(LogFileTest, DestroyingAnOpenLogWritesWhatIsLeft) {
    const std::string path = Path("end.log");
    {
        WorldLog endOfRun;
        // An empty callback is enough here because the file is new and the question is not asked.
        endOfRun.Start(path, {});
        endOfRun.Write("last words\n");
    }
    EXPECT_EQ(ReadBytes(path), "last words\n");
}

// /dev/full opens but rejects every write, so each path that writes fails; systems without it skip
// the test.
TEST_F(LogFileTest, WriteErrorsAreReportedEachTimeAndLoggingStaysOn) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(Start("/dev/full"), std::nullopt);
    const std::string big(LogFile::kBufferSize, 'x');
    // A full buffer is written at once, so the failure is reported by this Write itself.
    EXPECT_EQ(log.Write(big), "Error writing to log file:\nThe disk is full.");
    EXPECT_TRUE(log.IsLogging());
    // What failed is not kept: the next write starts afresh and fails again.
    EXPECT_EQ(log.Write(big), "Error writing to log file:\nThe disk is full.");
    EXPECT_FALSE(log.File()->HasPending());
    log.Write("short\n");
    // A short write stays buffered, so its failure only shows at Flush.
    EXPECT_EQ(log.Flush(), "Error writing to log file:\nThe disk is full.");
    log.Write("short\n");
    // Switching off still closes, and tells of the last failure too.
    EXPECT_EQ(log.Stop(), "Error writing to log file:\nThe disk is full.\n\nLog file closed.");
    EXPECT_FALSE(log.IsLogging());
}

} // namespace
