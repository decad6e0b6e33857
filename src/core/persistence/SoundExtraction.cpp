#include "persistence/SoundExtraction.h"

#include "persistence/FileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden, and random: a pack cannot know it in advance.
std::string temporaryName() {
    static std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = ".tarn32-import-";
    for (int i = 0; i < 10; ++i)
        name += digits[random() % 36];
    return name;
}

// Moves from to to within the folder unless something is at to already
// (errno EEXIST then). A file system without the no-replace rename gets a
// link and an unlink, which refuse an existing name as well.
bool moveNoReplace(int dir, const std::string& from, const std::string& to) {
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(dir, from.c_str(), 0);
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::size_t readSome(int fd, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

SoundExtraction::SoundExtraction(std::string directory) : m_directory(std::move(directory)) {}

SoundExtraction::~SoundExtraction() {
    for (const Staged& staged : m_staged)
        ::unlinkat(m_dirFd, staged.temp.c_str(), 0);
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

int SoundExtraction::dirFd() {
    if (m_dirFd < 0) {
        int fd;
        do {
            fd = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            ThrowFileErrno(errno, m_directory);
        m_dirFd = fd;
    }
    return m_dirFd;
}

int SoundExtraction::Begin(const std::string& name) {
    const int dir = dirFd();
    for (auto it = m_staged.begin(); it != m_staged.end(); ++it) {
        if (it->name == name) {
            ::unlinkat(dir, it->temp.c_str(), 0);
            m_staged.erase(it);
            break;
        }
    }
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
        m_names.push_back(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = temporaryName();
        int fd;
        do {
            fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0644);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_staged.push_back({temp, name});
            return fd;
        }
        if (errno != EEXIST)
            ThrowFileErrno(errno, PathOf(name));
    }
    ThrowFileErrno(EEXIST, PathOf(name));
}

std::vector<SoundExtraction::Renamed> SoundExtraction::Commit() {
    std::vector<Renamed> renamed;
    while (!m_staged.empty()) {
        const Staged& staged = m_staged.front();
        std::string placedAs = place(staged.temp, staged.name);
        if (placedAs != staged.name)
            renamed.push_back({staged.name, placedAs});
        m_placed.push_back({staged.name, std::move(placedAs)});
        m_staged.erase(m_staged.begin());
    }
    return renamed;
}

std::string SoundExtraction::PlacedName(const std::string& name) const {
    for (const Renamed& placed : m_placed)
        if (placed.name == name)
            return placed.placedAs;
    return name;
}

std::string SoundExtraction::NumberedName(const std::string& name, int n) {
    const std::string number = " (" + std::to_string(n) + ")";
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

bool SoundExtraction::takenByAnother(const std::string& candidate,
                                     const std::string& name) const {
    return candidate != name &&
           std::find(m_names.begin(), m_names.end(), candidate) != m_names.end();
}

std::string SoundExtraction::place(const std::string& temp, const std::string& name) {
    const int dir = dirFd();
    // Each number is looked at once more if a file appears under it between
    // the look and the move; the bound only stops a folder that keeps
    // changing under us.
    int retries = 0;
    for (int n = 1; n < 100000; ++n) {
        const std::string candidate = n == 1 ? name : NumberedName(name, n);
        // A later record of this very pack may need that name as its own.
        if (takenByAnother(candidate, name))
            continue;
        struct stat st {};
        if (::fstatat(dir, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // Only a plain file can be the same sound; a link, a folder or
            // anything else of that name is just in the way.
            if (S_ISREG(st.st_mode) && sameBytes(temp, candidate)) {
                ::unlinkat(dir, temp.c_str(), 0);
                return candidate;
            }
            continue;
        }
        if (errno != ENOENT)
            ThrowFileErrno(errno, PathOf(candidate));
        if (moveNoReplace(dir, temp, candidate))
            return candidate;
        if (errno != EEXIST)
            ThrowFileErrno(errno, PathOf(candidate));
        if (++retries < 100)
            --n;
    }
    ThrowFileErrno(EEXIST, PathOf(name));
}

bool SoundExtraction::sameBytes(const std::string& temp, const std::string& existing) {
    const int dir = dirFd();
    Fd ours(::openat(dir, temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (ours.get() < 0)
        ThrowFileErrno(errno, PathOf(temp));
    // A file the player keeps unreadable is not compared; it stays, and the
    // pack's copy goes in beside it.
    Fd theirs(::openat(dir, existing.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (theirs.get() < 0)
        return false;
    struct stat a {}, b {};
    if (::fstat(ours.get(), &a) != 0 || ::fstat(theirs.get(), &b) != 0 || !S_ISREG(b.st_mode) ||
        a.st_size != b.st_size)
        return false;
    constexpr std::size_t kPiece = 64000;
    auto left = std::make_unique<char[]>(kPiece);
    auto right = std::make_unique<char[]>(kPiece);
    for (;;) {
        const std::size_t n = readSome(ours.get(), left.get(), kPiece);
        const std::size_t m = readSome(theirs.get(), right.get(), kPiece);
        if (n != m || std::memcmp(left.get(), right.get(), n) != 0)
            return false;
        if (n < kPiece)
            return true;
    }
}
