#pragma once

#include "persistence/File.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The messages of the world window's log. Each is followed by the text of
// the file error's cause where one applies.
namespace LogText {
inline constexpr std::string_view Closed = "Log file closed.";
inline constexpr std::string_view Cancelled = "File logging operation Canceled.";
inline constexpr std::string_view OpenError = "Error opening Log file for writing:\n";
inline constexpr std::string_view WriteError = "Error writing to log file:\n";
} // namespace LogText

// How an existing log file is treated.
enum class LogOpenMode {
    Create, // created, or emptied when it exists (Overwrite)
    Append, // opened with its contents, written after them; never created
};

// One open log file. Texts are written unchanged (line feeds stay line
// feeds) through a small buffer; the buffer goes to the file when it fills,
// on Flush and on Close, and the destructor flushes what is left, so that
// an orderly end of the program loses nothing.
class LogFile {
public:
    // Throws CFileException when the file cannot be opened.
    LogFile(const std::string& path, LogOpenMode mode);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Throws CFileException when the buffered text cannot be written. What
    // failed is dropped, so a full disk costs the texts of that moment and
    // not the memory of the whole session; the next write tries again.
    void Write(std::string_view text);
    void Flush();
    // Flushes, then closes; throws like Flush, but the file is closed anyway.
    void Close();

    bool HasPending() const { return !m_pending.empty(); }
    const std::string& Path() const { return m_file.path(); }

    // Texts beyond this many bytes waiting go to the file at once.
    static constexpr std::size_t kBufferSize = 4096;

private:
    CFile m_file;
    std::string m_pending;
};

// What the user chose in the "File already exists" dialog.
enum class ExistingLogChoice { Overwrite, Append, Cancel };

// The logging state of one world window: the Logging command's rules, and
// the writes of everything the window shows.
class WorldLog {
public:
    bool IsLogging() const { return m_file != nullptr; }

    // Switching off: closes the file and gives the message to show (always
    // "Log file closed."). An error while flushing the last texts is added
    // to the message rather than hiding the close.
    std::string Stop();

    // Switching on with the path the user chose. `existing` is asked only
    // when a file of that path exists. Returns the message to show, or
    // nothing when logging is now on.
    std::optional<std::string> Start(const std::string& path,
                                     const std::function<ExistingLogChoice()>& existing);

    // Writes a text while logging is on; a file error comes back as the
    // message to show, and logging stays on.
    std::optional<std::string> Write(std::string_view text);
    // Hands buffered text to the file; the same error rule as Write.
    std::optional<std::string> Flush();

    LogFile* File() const { return m_file.get(); }

private:
    std::unique_ptr<LogFile> m_file;
};
