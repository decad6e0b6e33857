#pragma once

#include <string>
#include <string_view>

// Text that a server or its certificate chose, made safe to stand in a
// dialog beside the client's own words. A line break would let it start a
// line of its own ("Issuer: ..." under the real issuer), a bidirectional
// control would turn what follows around, and C0/C1 controls and format
// characters can hide or reorder text; none of them belongs in a name or a
// value. Every such text goes through this one function before it is shown.
//
// The bytes are read as UTF-8 where they are valid UTF-8 and as
// Windows-1252 otherwise; characters of the Unicode categories Cc (controls,
// C1 included), Zl and Zp (line and paragraph separators) become a space,
// those of Cf (format characters: bidirectional controls, zero-width ones)
// are dropped. The result is UTF-8.
std::string UntrustedText(std::string_view text);
