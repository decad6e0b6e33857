#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Hyperlinks that a server sends as OSC 8 escapes:
//     ESC ] 8 ; params ; URI ST        (ST is ESC '\\' or BEL)
// opens a link that the text after it shows, and the same with an empty URI
// closes it. `params` is a ':'-separated list of key=value pairs (an "id"
// groups the pieces of one link); nothing here depends on them.
//
// A hostile server decides how much of this the store keeps, so both the
// address and the number of links on one line are bounded.

// Longest address kept; a longer one makes no link (cutting it would open
// another address than the one sent).
constexpr std::size_t kMaxLinkAddress = 2048;
// Most link sequences (openings and closings) one stored line keeps, and
// most links found on one line; later ones on the line show as text.
constexpr int kMaxLinksPerLine = 64;
// Longest OSC 8 sequence worth holding back when a read cuts it in two.
constexpr std::size_t kMaxHyperlinkSequence = kMaxLinkAddress + 256;

struct HyperlinkEscape {
    std::string_view params;
    std::string_view uri; // empty: the link ends here
};

// The length of a complete OSC 8 sequence at the start of `rest`, or 0 when
// `rest` does not start with one. Its text may hold printable characters
// and bytes of 0x80 and above; any other control ends it as no sequence.
std::size_t HyperlinkLength(std::string_view rest);

// Whether `rest` (starting with ESC) could still grow into an OSC 8
// sequence: what a read that ends there has cut off.
bool IsHyperlinkPrefix(std::string_view rest);

// Reads a whole sequence as HyperlinkLength measured it; nothing when it is
// not an OSC 8 sequence.
std::optional<HyperlinkEscape> ParseHyperlink(std::string_view sequence);

// Writes what the store keeps of a recognised sequence into a line that
// already holds `linksInLine` link sequences, if it fits in `room` bytes,
// and returns its length (0: nothing kept). A link is kept in one form,
// ESC ] 8 ; ; URI ESC '\\', so that a stored line holds printable ASCII and
// ESC only; its parameters mean nothing to the display and go. A link
// past the bounds, or with an address that is not printable ASCII (an
// address in a link is sent URI-encoded), becomes a bare close, so that
// its text joins no link before it; after the bound nothing is kept.
std::size_t KeepHyperlink(std::string_view sequence, int linksInLine, char* dest,
                          std::size_t room);
