/*
 * Opens, buffers and closes a world window's log file, and turns file exceptions into messages to
 * show. LogFile gathers text in m_pending and hands it to the CFile when the buffer reaches
 * kBufferSize, on Flush and on Close. WorldLog owns at most one LogFile, catches CFileException
 * around each call and adds the cause's text to a fixed message. Start opens the new file before
 * stopping the old one, so a failed open leaves the earlier log running.
 */
#include "connection/LogFile.h"

#include "persistence/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Append opens the file as it is and never creates it: a file that went
// away after the user chose it is an error, not a new empty log.
int OpenForAppend(const std::string& path) {
    int fd;
    // Retried while a signal interrupts the call; any other failure is thrown with its errno.
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowFileErrno(errno, path);
    return fd;
}

std::string WithCause(std::string_view first, int cause) {
    return std::string(first) + FileErrorText(cause);
}

} // namespace

LogFile::LogFile(const std::string& path, LogOpenMode mode) {
    if (mode == LogOpenMode::Append)
        m_file.attach(OpenForAppend(path), path);
    else
        m_file.open(path, CFile::CreateWrite);
}

LogFile::~LogFile() {
    try {
        Flush();
    } catch (const CFileException&) {
        // Nobody is left to tell; the file closes with what it has.
    }
}

void LogFile::Write(std::string_view text) {
    m_pending.append(text);
    if (m_pending.size() >= kBufferSize)
        Flush();
}

void LogFile::Flush() {
    if (m_pending.empty() || !m_file.isOpen())
        return;
    std::string text;
    // Swapping first is what drops the text when the write throws.
    text.swap(m_pending);
    m_file.write(text.data(), text.size());
}

void LogFile::Close() {
    try {
        Flush();
    } catch (const CFileException&) {
        // Closed before rethrowing, so a failed flush never leaves the file open.
        m_file.close();
        throw;
    }
    m_file.close();
}

std::string WorldLog::Stop() {
    std::string message(LogText::Closed);
    if (!m_file)
        return message;
    try {
        m_file->Close();
    } catch (const CFileException& e) {
        // A failed last flush gives the write error with its cause, a blank line, then the closed
        // message.
        message = WithCause(LogText::WriteError, e.m_cause) + "\n\n" + message;
    }
    m_file.reset();
    return message;
}

std::optional<std::string> WorldLog::Start(const std::string& path,
                                           const std::function<ExistingLogChoice()>& existing) {
    LogOpenMode mode = LogOpenMode::Create;
    if (FileExists(path)) {
        // With no callback an existing file is overwritten.
        switch (existing ? existing() : ExistingLogChoice::Overwrite) {
        case ExistingLogChoice::Overwrite:
            break;
        case ExistingLogChoice::Append:
            mode = LogOpenMode::Append;
            break;
        case ExistingLogChoice::Cancel:
            return std::string(LogText::Cancelled);
        }
    }
    try {
        auto file = std::make_unique<LogFile>(path, mode);
        if (m_file)
            Stop();
        m_file = std::move(file);
    } catch (const CFileException& e) {
        return WithCause(LogText::OpenError, e.m_cause);
    }
    return std::nullopt;
}

std::optional<std::string> WorldLog::Write(std::string_view text) {
    if (!m_file)
        return std::nullopt;
    try {
        m_file->Write(text);
    } catch (const CFileException& e) {
        return WithCause(LogText::WriteError, e.m_cause);
    }
    return std::nullopt;
}

std::optional<std::string> WorldLog::Flush() {
    if (!m_file)
        return std::nullopt;
    try {
        m_file->Flush();
    } catch (const CFileException& e) {
        return WithCause(LogText::WriteError, e.m_cause);
    }
    return std::nullopt;
}
