/*
 * Tests ClassifyAddress, which sorts an address into an AddressKind either from its text or from
 * its raw bytes in network order. Each case in kCases is checked both ways: as text, and, when
 * inet_pton can parse it, as 4 or 16 bytes, so the two overloads must agree. A second test checks
 * that only byte spans of exactly 4 or 16 bytes count as addresses.
 */
#include "connection/AddressKind.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One row: the address text and the kind that both forms must give.
struct Case {
    const char* text;
    AddressKind kind;
};

// Each range's edges, and the public neighbours just outside them.
const Case kCases[] = {
    {"8.8.8.8", AddressKind::Public},
    {"1.0.0.1", AddressKind::Public},
    {"0.0.0.0", AddressKind::Unspecified},
    {"0.1.2.3", AddressKind::Unspecified},
    {"127.0.0.1", AddressKind::Loopback},
    {"127.0.0.2", AddressKind::Loopback},
    {"127.255.255.255", AddressKind::Loopback},
    {"128.0.0.1", AddressKind::Public},
    {"10.0.0.1", AddressKind::Private},
    {"10.255.255.255", AddressKind::Private},
    {"11.0.0.1", AddressKind::Public},
    {"172.15.255.255", AddressKind::Public},
    {"172.16.0.0", AddressKind::Private},
    {"172.31.255.255", AddressKind::Private},
    {"172.32.0.0", AddressKind::Public},
    {"192.168.1.1", AddressKind::Private},
    {"192.169.0.1", AddressKind::Public},
    {"100.63.255.255", AddressKind::Public},
    {"100.64.0.0", AddressKind::Private},
    {"100.127.255.255", AddressKind::Private},
    {"100.128.0.0", AddressKind::Public},
    {"169.254.169.254", AddressKind::LinkLocal},
    {"169.253.0.1", AddressKind::Public},
    {"224.0.0.1", AddressKind::Multicast},
    {"239.255.255.255", AddressKind::Multicast},
    {"255.255.255.255", AddressKind::Multicast},
    {"223.255.255.255", AddressKind::Public},
    {"::", AddressKind::Unspecified},
    {"::1", AddressKind::Loopback},
    {"0:0:0:0:0:0:0:1", AddressKind::Loopback},
    {"::2", AddressKind::Public},
    {"2001:4860:4860::8888", AddressKind::Public},
    {"fe80::1", AddressKind::LinkLocal},
    {"fe80::1%eth0", AddressKind::LinkLocal},
    {"febf:ffff::1", AddressKind::LinkLocal},
    {"fec0::1", AddressKind::Public},
    {"fc00::1", AddressKind::UniqueLocal},
    {"FDFF:1234::1", AddressKind::UniqueLocal},
    {"fbff::1", AddressKind::Public},
    {"ff02::1", AddressKind::Multicast},
    // IPv4-mapped: the IPv4 address inside decides, in either written form.
    {"::ffff:127.0.0.1", AddressKind::Loopback},
    {"::ffff:7f00:2", AddressKind::Loopback},
    {"::ffff:192.168.0.10", AddressKind::Private},
    {"::ffff:0.0.0.0", AddressKind::Unspecified},
    {"::ffff:8.8.8.8", AddressKind::Public},
    {"::fffe:127.0.0.1", AddressKind::Public},
    // Names and the loose numeric forms are not addresses: they must be
    // looked up, not taken for public numbers.
    {"localhost", AddressKind::Invalid},
    {"127.1", AddressKind::Invalid},
    {"0x7f.0.0.1", AddressKind::Invalid},
    {"2130706433", AddressKind::Invalid},
    {"256.0.0.1", AddressKind::Invalid},
    {"", AddressKind::Invalid},
    {"[::1]", AddressKind::Invalid},
    {"::1 ", AddressKind::Invalid},
};

TEST(AddressKind, ClassifiesTextAndBytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClassifyAddress(std::string_view(c.text)), c.kind);
        // The same address in network order classes the same way.
        std::array<std::uint8_t, 16> bytes{};
        const std::string text(c.text);
        // Texts inet_pton rejects, such as names and the loose numeric forms, are checked as text
        // only. IPv4 is tried first, so a dotted quad gives a 4-byte span.
        if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) {
            EXPECT_EQ(ClassifyAddress(std::span<const std::uint8_t>(bytes.data(), 4)), c.kind);
        } else if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
            EXPECT_EQ(ClassifyAddress(std::span<const std::uint8_t>(bytes)), c.kind);
        }
    }
}

TEST(AddressKind, OnlyFourOrSixteenBytesAreAnAddress) {
    const std::uint8_t bytes[17] = {8, 8, 8, 8};
    // 0 and the sizes one either side of 4 and 16 must all be Invalid, even though the bytes begin
    // with a public address.
    for (std::size_t size : {0u, 3u, 5u, 15u, 17u})
        EXPECT_EQ(ClassifyAddress(std::span<const std::uint8_t>(bytes, size)), AddressKind::Invalid)
            << size;
    // The same bytes at size 4 are public, which shows the Invalid results above came from the
    // size alone.
    EXPECT_TRUE(IsPublicAddress(ClassifyAddress(std::span<const std::uint8_t>(bytes, 4))));
}

} // namespace
