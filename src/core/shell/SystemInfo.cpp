/*
 * Gathers the figures of the About box. Total memory comes from sysconf, and free space for an
 * unprivileged user comes from statvfs on the path as realpath resolves it. The mount point of
 * that space is found by climbing parent folders while stat reports the same device. KiloBytes
 * turns unit counts into KB for both figures, and GroupedDigits puts commas into the texts shown.
 * DistributionName parses the os-release text that ReadOsRelease returns, and SystemLine joins it
 * with the Qt version.
 */
#include "shell/SystemInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Worked example: 3000 units of 4096 bytes give (2 * 4096) + (952 * 4096 / 1024) = 8192 + 3808 =
// 12000 KB. The first term is exact, so only the remainder term rounds down.
std::uint64_t KiloBytes(std::uint64_t units, std::uint64_t unitSize) {
    // Split the units so that neither product can pass 64 bits for any unit
    // size a file system or the memory manager uses.
    return (units / 1024) * unitSize + (units % 1024) * unitSize / 1024;
}

std::optional<std::uint64_t> TotalMemoryKB() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell; casting that to unsigned would give a huge figure,
    // so any value not above zero means none.
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return KiloBytes(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(pageSize));
}

namespace {

std::optional<std::uint64_t> DeviceOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_dev);
}

std::string ParentOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    // "/home" has its slash at 0 and gives "/"; a path with no slash also gives "/"; "/home/user"
    // gives "/home".
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
    // realpath allocates the result itself when given no buffer, so it is released with free. A
    // path that cannot be resolved gives an empty string.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

} // namespace

std::string MountPointOf(const std::string& path, const DeviceQuery& deviceOf) {
    std::string current = path;
    // Trailing slashes are cut so that "/home/" does not take "/home" as its parent, which is the
    // same folder. A lone "/" is kept.
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    std::optional<std::uint64_t> device = deviceOf(current);
    while (current != "/") {
        std::string parent = ParentOf(current);
        std::optional<std::uint64_t> parentDevice = deviceOf(parent);
        // Worked example: if /home/user and /home report device 5 and / reports device 1, the walk
        // stops at /home. A device that cannot be read stops the walk where it is.
        if (!device || !parentDevice || *parentDevice != *device)
            break;
        current = parent;
    }
    return current;
}

std::optional<DiskSpace> FreeDiskSpace(const std::string& path) {
    std::string absolute = AbsolutePath(path);
    if (absolute.empty())
        return std::nullopt;
    struct statvfs vfs {};
    if (::statvfs(absolute.c_str(), &vfs) != 0)
        return std::nullopt;
    DiskSpace space;
    // Block counts are in fragment units; when the fragment size is 0, the block size serves
    // instead.
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    space.freeKB = KiloBytes(vfs.f_bavail, unit);
    space.mountPoint = MountPointOf(absolute, DeviceOf);
    return space;
}

std::string MemoryText(std::uint64_t kb) {
    return GroupedDigits(kb) + " KB";
}

std::string GroupedDigits(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits left from i are a multiple of three:
        // "1234567" gets commas before index 1 (6 left) and index 4 (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string DiskSpaceText(const std::optional<DiskSpace>& space) {
    if (!space)
        return "Unavailable";
    // The colon after a drive letter would read as part of a folder name.
    return GroupedDigits(space->freeKB) + " KB Free on " + space->mountPoint;
}

namespace {

// A value of os-release: quoted or bare, with the shell's backslash escapes
// of a quoted value undone.
std::string osReleaseValue(std::string value) {
    // Trailing CR, space and tab are cut first, so CRLF files and quoted values followed by blanks
    // still unquote.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        const char quote = value.front();
        std::string out;
        for (std::size_t i = 1; i + 1 < value.size(); ++i) {
            // Inside double quotes a backslash is dropped and the next character kept as it is:
            // "a\"b" gives a"b. The bound keeps a backslash just before the closing quote.
            // Single-quoted text is copied untouched.
            if (quote == '"' && value[i] == '\\' && i + 2 < value.size())
                ++i;
            out += value[i];
        }
        return out;
    }
    return value;
}

} // namespace

std::string DistributionName(const std::string& osRelease) {
    std::string pretty, name, version;
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t eq = line.find('=');
        // Lines with no '=' and comment lines are skipped; a key that repeats keeps its last
        // value.
        if (eq == std::string::npos || line.empty() || line[0] == '#')
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = osReleaseValue(line.substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    if (!name.empty())
        return version.empty() ? name : name + " " + version;
    return "Linux";
}

std::string ReadOsRelease() {
    // The first file that opens wins and is read whole; a missing first file falls through to the
    // second.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return {};
}

std::string SystemLine(const std::string& distribution, const std::string& qtVersion) {
    return distribution + ", Qt " + qtVersion;
}
