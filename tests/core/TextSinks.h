#pragma once

#include "connection/TextOutput.h"
#include "persistence/FileError.h"

#include <string>
#include <vector>

// An output store that records what it is given; its newest line is set by
// the test.
class RecordingOutput : public OutputSink {
public:
    void AddText(std::string_view text) override { added.emplace_back(text); }
    bool IsNewestLineComplete() const override { return newestComplete; }
    std::string NewestLine() const override { return newest; }
    void EndLine() override {
        newestComplete = true;
        ++endLines;
    }
    // Status lines are recorded with the other texts, as they arrive.
    void AddStatusText(std::string_view line) override { added.emplace_back(line); }

    std::vector<std::string> added;
    bool newestComplete = true;
    std::string newest;
    int endLines = 0;
};

// A log that records what it is given and fails the next `failures` writes
// with the given cause.
class RecordingLog : public LogSink {
public:
    void WriteLog(std::string_view text) override {
        if (failures > 0) {
            --failures;
            throw CFileException(cause, "world.log");
        }
        written += text;
    }

    std::string written;
    int failures = 0;
    int cause = FileDiskFull;
};
