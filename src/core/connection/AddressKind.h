#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// What kind of machine an IP address names, for deciding whether a server
// may send the client to it: a game may point the client at the wider
// internet, but not at the player's own machine or local network.
enum class AddressKind {
    Public,
    Loopback,    // 127/8, ::1
    Private,     // 10/8, 172.16/12, 192.168/16, 100.64/10 (carrier-grade NAT)
    LinkLocal,   // 169.254/16, fe80::/10
    UniqueLocal, // fc00::/7
    Unspecified, // 0/8 (Linux takes 0.0.0.0 as this machine), ::
    Multicast,   // 224/4, 255.255.255.255, ff00::/8
    Invalid,     // not an address at all
};

// From the text of an address: dotted IPv4, or IPv6 in any of its written
// forms (IPv4-mapped ones, ::ffff:a.b.c.d, count as their IPv4 address). A
// host name is Invalid: it has to be looked up first.
AddressKind ClassifyAddress(std::string_view text);
// From the address in network order: 4 bytes for IPv4, 16 for IPv6; any
// other length is Invalid.
AddressKind ClassifyAddress(std::span<const std::uint8_t> bytes);

inline bool IsPublicAddress(AddressKind kind) { return kind == AddressKind::Public; }
