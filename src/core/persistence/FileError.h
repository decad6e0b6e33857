#pragma once

#include <stdexcept>
#include <string>

// Causes of file errors, numbered as the stored messages and the old
// platform numbered them.
enum FileErrorCause : int {
    FileNone = 0,
    FileGeneric = 1,
    FileNotFound = 2,
    FileBadPath = 3,
    FileTooManyOpen = 4,
    FileAccessDenied = 5,
    FileInvalidHandle = 6,
    FileRemoveCurrentDir = 7,
    FileDirectoryFull = 8,
    FileBadSeek = 9,
    FileHardIO = 10,
    FileSharingViolation = 11,
    FileLockViolation = 12,
    FileDiskFull = 13,
    FileEndOfFile = 14,
};

class CFileException : public std::runtime_error {
public:
    CFileException(int cause, std::string fileName, int osError = 0);

    int m_cause;
    std::string m_fileName;
    int m_osError;
};

// Maps an errno value onto a file error cause.
int FileCauseFromErrno(int err);

// The short text for a cause, shown after an operation's own first line
// ("Error opening Log file for writing:\n" + text).
std::string FileErrorText(int cause);

// The whole message for a file that could not be opened or created, with the
// file's path in it ("%1 was not found.").
std::string FileErrorMessage(int cause, const std::string& path);

[[noreturn]] void ThrowFileErrno(int err, const std::string& fileName);
