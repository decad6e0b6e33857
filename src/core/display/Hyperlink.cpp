/*
 * Recognises, measures and rewrites OSC 8 hyperlink sequences for the output store.
 * HyperlinkLength finds where a complete sequence ends, and IsHyperlinkPrefix tells whether a
 * cut-off one could still complete. ParseHyperlink splits a measured sequence into parameters and
 * address, and KeepHyperlink parses through it to write the one normalised form the store holds.
 */
#include "display/Hyperlink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kIntroducer = "\x1b]8;";

// Bytes of 0x80 and above pass, so UTF-8 in the parameters or address is allowed; C0 controls and
// DEL end the sequence as no sequence.
bool IsTextByte(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

} // namespace

std::size_t HyperlinkLength(std::string_view rest) {
    if (rest.substr(0, kIntroducer.size()) != kIntroducer)
        return 0;
    // The parameters end at the second ';', without which it is no link.
    bool uri = false;
    // The introducer already holds the first ';', so any further ';' marks where the address
    // starts. A terminator before it gives 0, and so does running off the end, so a cut-off
    // sequence is never measured.
    for (std::size_t i = kIntroducer.size(); i < rest.size(); ++i) {
        const auto c = static_cast<unsigned char>(rest[i]);
        if (c == ';')
            uri = true;
        if (c == '\a')
            return uri ? i + 1 : 0;
        if (c == static_cast<unsigned char>(kEscape))
            return uri && i + 1 < rest.size() && rest[i + 1] == '\\' ? i + 2 : 0;
        if (!IsTextByte(c))
            return 0;
    }
    return 0;
}

bool IsHyperlinkPrefix(std::string_view rest) {
    const std::size_t head = std::min(rest.size(), kIntroducer.size());
    if (rest.empty() || rest.substr(0, head) != kIntroducer.substr(0, head))
        return false;
    for (std::size_t i = kIntroducer.size(); i < rest.size(); ++i) {
        const auto c = static_cast<unsigned char>(rest[i]);
        if (c == static_cast<unsigned char>(kEscape))
            return i + 1 == rest.size(); // the first half of the ST
        if (!IsTextByte(c))
            return false;
    }
    return true;
}

std::optional<HyperlinkEscape> ParseHyperlink(std::string_view sequence) {
    if (sequence.size() < kIntroducer.size() + 1 ||
        sequence.substr(0, kIntroducer.size()) != kIntroducer)
        return std::nullopt;
    std::string_view body = sequence.substr(kIntroducer.size());
    if (body.back() == '\a')
        body.remove_suffix(1);
    else if (body.size() >= 2 && body.substr(body.size() - 2) == "\x1b\\")
        body.remove_suffix(2);
    else
        return std::nullopt;
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    return HyperlinkEscape{body.substr(0, semicolon), body.substr(semicolon + 1)};
}

std::size_t KeepHyperlink(std::string_view sequence, int linksInLine, char* dest,
                          std::size_t room) {
    const std::optional<HyperlinkEscape> link = ParseHyperlink(sequence);
    if (!link || linksInLine > kMaxLinksPerLine)
        return 0;
    std::string_view uri = link->uri;
    // char may be signed, so bytes of 0x80 and above compare as negative here and make the address
    // unprintable.
    const bool printable = std::all_of(uri.begin(), uri.end(), [](char c) {
        return c > 0x20 && c < 0x7F;
    });
    if (linksInLine == kMaxLinksPerLine || uri.size() > kMaxLinkAddress || !printable)
        uri = {};
    constexpr std::string_view kOpen = "\x1b]8;;";
    constexpr std::string_view kEnd = "\x1b\\";
    // The opening takes five bytes and the ST two, so an 8-byte address takes 15 bytes and a bare
    // close 7; a sequence that does not fit is dropped whole.
    const std::size_t size = kOpen.size() + uri.size() + kEnd.size();
    if (size > room)
        return 0;
    std::memcpy(dest, kOpen.data(), kOpen.size());
    if (!uri.empty())
        std::memcpy(dest + kOpen.size(), uri.data(), uri.size());
    std::memcpy(dest + kOpen.size() + uri.size(), kEnd.data(), kEnd.size());
    return size;
}
