/*
 * Wraps POSIX descriptors in CFile, turning failed calls into CFileException through
 * ThrowFileErrno, and builds AtomicFileWriter on it. The writer creates a uniquely named temporary
 * file beside the target and hands it out for writing. finishWriting syncs and closes that file,
 * and commit renames it over the target. A static hook is called by step name before each write,
 * fsync and rename. Calls interrupted by a signal are retried on EINTR.
 */
#include "persistence/File.h"

#include "persistence/FileError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void (*AtomicFileWriter::s_faultHook)(const char* step) = nullptr;

namespace {
void fault(const char* step) {
    if (AtomicFileWriter::s_faultHook)
        AtomicFileWriter::s_faultHook(step);
}
} // namespace

CFile::~CFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

CFile::CFile(CFile&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void CFile::open(const std::string& path, Mode mode) {
    close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Read: flags |= O_RDONLY; break;
    case CreateWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case ReadWrite: flags |= O_RDWR | O_CREAT; break;
    case AppendWrite: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowFileErrno(errno, path);
    if (mode == Read) {
        struct stat st {};
        // Opening a directory read-only can succeed on POSIX, so it is caught here and reported as
        // access denied with EISDIR, the cause FileCauseFromErrno gives that errno.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            throw CFileException(FileAccessDenied, path, EISDIR);
        }
    }
    m_fd = fd;
    m_path = path;
}

void CFile::attach(int fd, std::string path) {
    close();
    m_fd = fd;
    m_path = std::move(path);
}

std::size_t CFile::read(void* buffer, std::size_t n) {
    if (m_fd < 0)
        throw CFileException(FileInvalidHandle, m_path);
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
        ssize_t got = ::read(m_fd, out + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileErrno(errno, m_path);
        }
        // Zero from ::read is end of file, so done may end below n. A short but non-zero read just
        // loops to fetch the rest.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void CFile::write(const void* data, std::size_t n) {
    if (m_fd < 0)
        throw CFileException(FileInvalidHandle, m_path);
    fault("write");
    const auto* in = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::write(m_fd, in, n);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileErrno(errno, m_path);
        }
        // A zero-byte write with bytes still left would loop forever, so it is reported as a full
        // disk.
        if (put == 0)
            throw CFileException(FileDiskFull, m_path, ENOSPC);
        in += put;
        n -= static_cast<std::size_t>(put);
    }
}

void CFile::flushToDisk() {
    if (m_fd < 0)
        throw CFileException(FileInvalidHandle, m_path);
    fault("fsync");
    // EINVAL and EROFS mean the descriptor cannot be synced, as for a special file or a read-only
    // file system, and are not treated as failures.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowFileErrno(errno, m_path);
}

std::uint64_t CFile::size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void CFile::close() {
    if (m_fd >= 0) {
        int fd = m_fd;
        // The handle is dropped before ::close, so even when close throws, the object counts as
        // closed and the destructor does not close it again. EINTR is not reported.
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            ThrowFileErrno(errno, m_path);
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

AtomicFileWriter::AtomicFileWriter(const std::string& targetPath) : m_target(targetPath) {
    // A world list reached through a symbolic link is replaced where the link
    // points, so the link itself survives the save.
    char resolved[PATH_MAX];
    if (::realpath(targetPath.c_str(), resolved) != nullptr)
        m_target = resolved;
    // mkstemp fills in the six X characters in place, so the temporary file lands in the target's
    // own directory and the later rename stays within one file system.
    std::string templ = m_target + ".XXXXXX";
    int fd = ::mkstemp(templ.data());
    if (fd < 0)
        ThrowFileErrno(errno, targetPath);
    ::fchmod(fd, 0644);
    m_tempPath = templ;
    ::close(fd);
    m_file.open(m_tempPath, CFile::ReadWrite);
}

AtomicFileWriter::~AtomicFileWriter() {
    // Close errors are swallowed because this runs in a destructor. After a commit, the temporary
    // path names nothing, so nothing is unlinked.
    if (!m_committed && !m_tempPath.empty()) {
        try {
            m_file.close();
        } catch (...) {
        }
        ::unlink(m_tempPath.c_str());
    }
}

void AtomicFileWriter::finishWriting() {
    // After the first call the file is closed, so a second call, such as the one commit makes,
    // does nothing.
    if (!m_file.isOpen())
        return;
    m_file.flushToDisk();
    m_file.close();
}

void AtomicFileWriter::commit() {
    finishWriting();
    fault("rename");
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        ThrowFileErrno(errno, m_target);
    m_committed = true;
    // Make the rename itself durable.
    std::string dir = m_target;
    auto slash = dir.rfind('/');
    // Parent directory of the target: "list.dat" gives ".", "/list.dat" gives "/", and
    // "/w/list.dat" gives "/w". Failing to open or sync it is not reported.
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
