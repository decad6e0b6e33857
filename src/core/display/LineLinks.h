#pragma once

#include "base/AppSettings.h"

#include <string>
#include <string_view>
#include <vector>

// The links of one stored line: text that reads as an http:// or https://
// address, and the stretches a server marked as links with OSC 8
// (display/Hyperlink.h), which the store keeps in the line. Links are found
// on the line as it is stored, whatever reads it came in, and a link the
// server left open ends with the line.
//
// A link is only ever something to show and to hand to the desktop's
// browser: it never becomes a command and never goes to the server.
struct OutputLink {
    int column = 0;        // first column it covers
    int columns = 0;       // columns it covers
    std::string address;   // where it points, as sent or as shown (UTF-8)
    std::string shownText; // what the line shows of it (UTF-8)
    bool sent = false;     // marked by the server rather than found in the text

    // Only web addresses open; anything else a server sends as a link
    // (javascript:, file:, ...) is never handed on.
    bool Opens() const;
    // A server link whose text is not its address: the text may claim one
    // place while the link goes to another, so both are shown and the
    // player is asked before it opens.
    bool ShowsOtherText() const;
    bool Covers(int col) const { return col >= column && col < column + columns; }
};

// The links of a stored line read in `charset`, left to right, at most
// kMaxLinksPerLine of them.
std::vector<OutputLink> FindLinks(std::string_view storedLine, CharacterSet charset);

class OutputBuffer;

// How the store wraps lines now: the wrap width, and whether wrapped lines
// begin with a two-space indent.
struct WrapShape {
    int width = 80;
    bool indent = false;
};

// The links on line `index` of the store, where an address that wrapping
// broke over several lines is one link: each line's piece of it covers
// that line's columns and points at the whole address.
std::vector<OutputLink> FindLinks(const OutputBuffer& store, int index, CharacterSet charset,
                                  const WrapShape& wrap);

// The link covering a column, or null.
const OutputLink* LinkAt(const std::vector<OutputLink>& links, int column);

// Whether an address is an http:// or https:// address with a well-formed
// host, in printable UTF-8 with no spaces: the only kind that opens.
bool IsWebAddress(std::string_view address);
