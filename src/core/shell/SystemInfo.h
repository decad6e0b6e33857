#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The two figures of the About box: the machine's total physical memory and
// the free space of the file system that holds the start-up directory.

struct DiskSpace {
    std::uint64_t freeKB = 0;
    std::string mountPoint; // where the file system is mounted, e.g. "/home"
};

// units * unitSize / 1024, rounded down, without overflowing on the way.
std::uint64_t KiloBytes(std::uint64_t units, std::uint64_t unitSize);

// Total physical memory in KB; none when the system will not say.
std::optional<std::uint64_t> TotalMemoryKB();

// Free space available to an unprivileged user on the file system holding
// the path; none when the path cannot be examined.
std::optional<DiskSpace> FreeDiskSpace(const std::string& path);

// The directory at which the file system holding `path` is mounted: the
// highest ancestor still on the same device. `deviceOf` reports the device
// of a path (none when it cannot be examined); it is a parameter so the walk
// can be tried on any tree. `path` must be absolute.
using DeviceQuery = std::function<std::optional<std::uint64_t>(const std::string&)>;
std::string MountPointOf(const std::string& path, const DeviceQuery& deviceOf);

// "%s KB", the kilobytes grouped as the disk space's are, as shown beside
// "Free Memory:".
std::string MemoryText(std::uint64_t kb);
// A number with its digits in groups of three, "83,290,268".
std::string GroupedDigits(std::uint64_t n);
// "%s KB Free on %s", the kilobytes grouped and the mount point where a
// drive letter and its colon once stood, or "Unavailable", as shown beside
// "Disk Space Free:".
std::string DiskSpaceText(const std::optional<DiskSpace>& space);

// The distribution's own name for itself from the text of os-release
// (PRETTY_NAME, else NAME and VERSION), or "Linux" when it gives none.
std::string DistributionName(const std::string& osRelease);
// The os-release text of this machine (/etc/os-release, else
// /usr/lib/os-release), empty when neither can be read.
std::string ReadOsRelease();
// The line of the About box that says what the program runs on.
std::string SystemLine(const std::string& distribution, const std::string& qtVersion);
