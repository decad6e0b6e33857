/*
 * Turns errno values into the numbered causes of FileError.h, and those causes into text.
 * FileErrorText gives a short phrase. FileErrorMessage gives a sentence with the path put where %1
 * stands. The exception carries that sentence along with the cause, path and errno. ThrowFileErrno
 * joins the mapping and the exception, so callers pass only errno and a path.
 */
#include "persistence/FileError.h"

#include <cerrno>
#include <cstddef>

CFileException::CFileException(int cause, std::string fileName, int osError)
    : std::runtime_error(FileErrorMessage(cause, fileName)), m_cause(cause),
      m_fileName(std::move(fileName)), m_osError(osError) {}

int FileCauseFromErrno(int err) {
    // Any errno without a case falls to FileGeneric. Several values share a cause: EROFS and
    // EISDIR both become FileAccessDenied, and EFBIG becomes FileDiskFull.
    switch (err) {
    case 0: return FileNone;
    case ENOENT: return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileBadPath;
    case EMFILE:
    case ENFILE: return FileTooManyOpen;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return FileAccessDenied;
    case EBADF: return FileInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileDiskFull;
    case EIO: return FileHardIO;
    default: return FileGeneric;
    }
}

std::string FileErrorText(int cause) {
    // Indexed by cause number, so the entries must stay in enum order; entries 0 and 1 carry the
    // same text.
    static const char* const texts[] = {
        "unknown error",
        "unknown error",
        "File not found.",
        "all or part of the path is invalid",
        "The permitted number of open files was exceeded.",
        "The File could not be accessed.",
        "There was an attempt to use an invalid file handle.",
        "The current working directory cannot be removed.",
        "The current directory is full: there are no more directory entries.",
        "There was a DISK ERROR trying to set the file pointer.",
        "There was a hardware error.",
        "SHARE.EXE was not loaded, or a shared section was locked.",
        "There was an attempt to lock a region that was already locked",
        "The disk is full.",
        "The end of file was reached.",
    };
    // Causes out of range, negative ones included, get the same text as FileGeneric.
    if (cause < 0 || static_cast<std::size_t>(cause) >= std::size(texts))
        return "unknown error";
    return texts[cause];
}

std::string FileErrorMessage(int cause, const std::string& path) {
    static const char* const formats[] = {
        "No error occurred.",
        "An unknown error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an invalid path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An invalid file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    // Causes out of range use the FileGeneric format. For example, cause 13 with path "/w/a" gives
    // "Disk full while accessing /w/a."
    std::string format = (cause >= 0 && static_cast<std::size_t>(cause) < std::size(formats))
                             ? formats[cause]
                             : formats[FileGeneric];
    // The path is inserted, never interpreted: a path holding "%1" stays as typed.
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the pair "%1" is replaced; a lone "%" or "%2" is copied as it is. The check on i +
        // 1 keeps a trailing "%" from reading past the end.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '1') {
            out += path;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void ThrowFileErrno(int err, const std::string& fileName) {
    throw CFileException(FileCauseFromErrno(err), fileName, err);
}
