/*
 * Sorts an IP address into an AddressKind, from either its raw bytes or its written text. Both
 * overloads end in ClassifyV4 or ClassifyV6, and the IPv6 path hands IPv4-mapped addresses back to
 * ClassifyV4, so one address judges the same however it is written.
 */
#include "connection/AddressKind.h"

#include <arpa/inet.h>

#include <array>
#include <string>

namespace {

AddressKind ClassifyV4(const std::uint8_t* a) {
    if (a[0] == 0)
        return AddressKind::Unspecified;
    if (a[0] == 127)
        return AddressKind::Loopback;
    if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168) ||
        (a[0] == 100 && (a[1] & 0xC0) == 64))
        return AddressKind::Private;
    if (a[0] == 169 && a[1] == 254)
        return AddressKind::LinkLocal;
    // 224 to 239 share the high nibble 0xE0, and the broadcast address is grouped here as well.
    if ((a[0] & 0xF0) == 224 || (a[0] == 255 && a[1] == 255 && a[2] == 255 && a[3] == 255))
        return AddressKind::Multicast;
    return AddressKind::Public;
}

// Byte 15 is checked only once bytes 0 to 14 are all zero.
AddressKind ClassifyV6(const std::uint8_t* a) {
    bool zeroTo10 = true;
    for (int i = 0; i < 10; ++i)
        zeroTo10 = zeroTo10 && a[i] == 0;
    // ::ffff:a.b.c.d reaches the IPv4 machine a.b.c.d.
    if (zeroTo10 && a[10] == 0xFF && a[11] == 0xFF)
        return ClassifyV4(a + 12);
    if (zeroTo10 && a[10] == 0 && a[11] == 0 && a[12] == 0 && a[13] == 0 && a[14] == 0) {
        if (a[15] == 0)
            return AddressKind::Unspecified;
        if (a[15] == 1)
            return AddressKind::Loopback;
    }
    if (a[0] == 0xFF)
        return AddressKind::Multicast;
    // fe80::/10 keeps the top two bits of the second byte, so fe80 to febf pass.
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80)
        return AddressKind::LinkLocal;
    // Clearing the low bit folds fd into fc, which covers fc00::/7.
    if ((a[0] & 0xFE) == 0xFC)
        return AddressKind::UniqueLocal;
    return AddressKind::Public;
}

} // namespace

AddressKind ClassifyAddress(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == 4)
        return ClassifyV4(bytes.data());
    if (bytes.size() == 16)
        return ClassifyV6(bytes.data());
    return AddressKind::Invalid;
}

AddressKind ClassifyAddress(std::string_view text) {
    // Written forms with a scope ("fe80::1%eth0") name the same address.
    const std::string plain(text.substr(0, text.find('%')));
    // Text this long is not an address in any written form.
    if (plain.empty() || plain.size() > 64)
        return AddressKind::Invalid;
    std::array<std::uint8_t, 16> bytes{};
    // inet_pton takes only the strict dotted form: "127.1" or "0x7f.1" are
    // not addresses here, so they would be looked up as names, never
    // mistaken for public numbers.
    if (inet_pton(AF_INET, plain.c_str(), bytes.data()) == 1)
        return ClassifyV4(bytes.data());
    // The same buffer is reused; it is read only after a successful parse.
    if (inet_pton(AF_INET6, plain.c_str(), bytes.data()) == 1)
        return ClassifyV6(bytes.data());
    return AddressKind::Invalid;
}
