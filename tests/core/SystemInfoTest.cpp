/*
 * Tests the figures shown in the about box. It checks kilobyte sums that must not overflow, digits
 * grouped in threes, the memory and disk texts, and the distribution line read from os-release
 * text. MountPointTest gives MountPointOf a made-up device map through a DeviceQuery. Two tests
 * run the real memory and disk queries on the machine running them.
 */
#include "shell/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <unistd.h>

TEST(KiloBytes, RoundsDownAndNeverOverflows) {
    struct Case {
        std::uint64_t units, unitSize, kb;
    };
    // The result is units times unitSize over 1024, rounded down; for example, 3 × 512 = 1536
    // gives 1.
    const Case cases[] = {
        {4096, 4096, 16384}, // a 16 MB machine in 4 KB pages
        {1023, 1, 0},        // less than a kilobyte
        {1025, 1, 1},        // rounds down
        {3, 512, 1},         // 1536 bytes
        {1, 1024, 1},
        {0, 4096, 0},
        // Free space beyond 32 bits: 2^40 blocks of 4 KB.
        {std::uint64_t{1} << 40, 4096, std::uint64_t{1} << 42},
        // The product itself would pass 64 bits.
        {std::numeric_limits<std::uint64_t>::max() / 1024 * 1024, 1024,
         std::numeric_limits<std::uint64_t>::max() / 1024 * 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KiloBytes(c.units, c.unitSize), c.kb) << c.units << " x " << c.unitSize;
}

TEST(AboutTexts, FollowTheBoxFormats) {
    // Memory and disk figures read alike: digits grouped in threes.
    EXPECT_EQ(MemoryText(16384), "16,384 KB");
    EXPECT_EQ(MemoryText(16318144), "16,318,144 KB");
    // Zero still prints a digit.
    EXPECT_EQ(MemoryText(0), "0 KB");
    // The mount point stands where the drive letter stood, without its colon.
    EXPECT_EQ(DiskSpaceText(DiskSpace{83290268, "/"}), "83,290,268 KB Free on /");
    EXPECT_EQ(DiskSpaceText(DiskSpace{123456, "/home"}), "123,456 KB Free on /home");
    // The mount text is shown as it comes, colon included.
    EXPECT_EQ(DiskSpaceText(DiskSpace{5, "/mnt/c:"}), "5 KB Free on /mnt/c:");
    // Wider than 32 bits still prints in full.
    EXPECT_EQ(DiskSpaceText(DiskSpace{std::uint64_t{1} << 33, "/data"}),
              "8,589,934,592 KB Free on /data");
    // Without a figure, the text is "Unavailable".
    EXPECT_EQ(DiskSpaceText(std::nullopt), "Unavailable");
}

TEST(AboutTexts, DigitsGroupInThrees) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(GroupedDigits(n), text) << n;
}

// A made-up tree: "/" on device 1, "/home" mounted from device 2, and
// "/home/me/mnt" from device 3.
class MountPointTest : public ::testing::Test {
protected:
    // A path missing from this map stands for a directory that cannot be examined.
    std::map<std::string, std::uint64_t> m_devices = {
        {"/", 1},        {"/usr", 1},         {"/usr/share", 1},     {"/home", 2},
        {"/home/me", 2}, {"/home/me/mnt", 3}, {"/home/me/mnt/x", 3},
    };
    // Answers nullopt for any path not in m_devices, and MountPointOf stops climbing there.
    DeviceQuery m_query = [this](const std::string& p) -> std::optional<std::uint64_t> {
        auto it = m_devices.find(p);
        if (it == m_devices.end())
            return std::nullopt;
        return it->second;
    };
};

TEST_F(MountPointTest, ClimbsToTheHighestDirectoryOnTheSameDevice) {
    // The climb goes up while the device stays the same. "/home/me" gives "/home" because "/" is
    // on device 1.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share", "/"},
        {"/", "/"},
        {"/home/me", "/home"},
        {"/home", "/home"},
        {"/home/me/", "/home"}, // a trailing slash does not matter
        {"/home/me/mnt/x", "/home/me/mnt"},
        {"/home/me/mnt", "/home/me/mnt"},
    };
    for (const auto& [path, mount] : cases)
        EXPECT_EQ(MountPointOf(path, m_query), mount) << path;
}

TEST_F(MountPointTest, StopsWhereAParentCannotBeExamined) {
    // With "/home" unreadable, the climb stops at "/home/me", though "/" can still be read.
    m_devices.erase("/home");
    EXPECT_EQ(MountPointOf("/home/me", m_query), "/home/me");
}

TEST(SystemQueries, GiveSaneFiguresForThisMachine) {
    std::optional<std::uint64_t> memory = TotalMemoryKB();
    // Runs on the real machine, so only bounds are checked.
    ASSERT_TRUE(memory.has_value());
    // More than 16 MB and less than 64 PB.
    EXPECT_GT(*memory, 16384u);
    EXPECT_LT(*memory, std::uint64_t{1} << 46);

    // getcwd fails with nullptr if the path does not fit in 4096 bytes, and the test then stops.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::optional<DiskSpace> space = FreeDiskSpace(cwd);
    ASSERT_TRUE(space.has_value());
    ASSERT_FALSE(space->mountPoint.empty());
    EXPECT_EQ(space->mountPoint.front(), '/');
    // The mount point holds the directory it was asked about.
    std::string dir(cwd);
    // The mount point is "/" or a leading part of the working directory.
    EXPECT_TRUE(space->mountPoint == "/" || dir.rfind(space->mountPoint, 0) == 0)
        << space->mountPoint << " for " << dir;
}

TEST(SystemQueries, MissingDirectoryIsUnavailable) {
    std::optional<DiskSpace> space = FreeDiskSpace("/no/such/directory/for/tarn32");
    // A directory that does not exist gives nullopt, shown as "Unavailable".
    EXPECT_FALSE(space.has_value());
    EXPECT_EQ(DiskSpaceText(space), "Unavailable");
}

TEST(AboutTexts, DistributionComesFromOsRelease) {
    // PRETTY_NAME wins: double or single quotes are removed, \" inside them becomes ", and a CR is
    // dropped. Without it, NAME and VERSION are joined by a space, or NAME stands alone. Commented
    // lines are ignored, and no name at all gives "Linux".
    const std::pair<const char*, const char*> cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=Bare\r\n", "Bare"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"NAME=Fedora Linux\nVERSION=\"39 (Workstation Edition)\"\n",
         "Fedora Linux 39 (Workstation Edition)"},
        {"NAME=Alpine\n", "Alpine"},
        {"# PRETTY_NAME=commented\n", "Linux"},
        {"", "Linux"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(DistributionName(text), name) << text;
    // SystemLine joins the distribution and the Qt version with ", Qt ".
    EXPECT_EQ(SystemLine("Debian GNU/Linux 12 (bookworm)", "6.4.2"),
              "Debian GNU/Linux 12 (bookworm), Qt 6.4.2");
}
