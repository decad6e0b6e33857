#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The escape-sequence grammar that the output store, the trigger text and the
// clipboard copy all agree on. Only a fixed set of sequences is recognised;
// an ESC that starts none of them is an ordinary, visible character.

constexpr char kEsc = '\x1b';

// Which sequences are recognised. The original grammar knows a fixed list;
// the full one also takes every well-formed CSI sequence (ESC '[', parameter
// bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a final byte 0x40-0x7E)
// and OSC strings (ESC ']' ... BEL or ESC '\\'). In both, an ESC that starts
// no sequence stands as a visible character.
// Both take OSC 8 hyperlinks (display/Hyperlink.h), which the store keeps.
enum class EscapeGrammar { Original, Full };

// Length of the character or sequence at the start of `rest`:
//   0  at the end of the text,
//   1  for a plain character (a lone ESC included),
//   2+ for a recognised escape sequence, from the ESC to its final character.
// A sequence cut off by the end of `rest` is never recognised: it gives 1.
std::size_t EscapeSequenceLength(std::string_view rest,
                                 EscapeGrammar grammar = EscapeGrammar::Original);

inline std::size_t EscapeLength(std::string_view rest,
                                EscapeGrammar grammar = EscapeGrammar::Original) {
    if (rest.empty())
        return 0;
    if (rest.front() != kEsc)
        return 1;
    return EscapeSequenceLength(rest, grammar);
}

// Whether `rest`, which starts with ESC, could still grow into a sequence of
// the full grammar: what a read that ends there has cut off.
bool IsSequencePrefix(std::string_view rest);

// Whether a recognised sequence of the full grammar is a colour sequence:
// ESC '[', only digits, ';' and ':' as parameters, final 'm'.
bool IsColourSequence(std::string_view sequence);

// Copies `src` to `dest` without its escape sequences. Every character for
// which EscapeLength gives 1 is copied as it is (control characters, line
// ends, bytes of 0x80 and above and a lone ESC included).
//
// When `skip` is not 0, first passes over up to `skip` such characters (and
// the sequences between them), stopping early at the end of the text or at a
// line feed, and then over one space if one stands there. Then copies at most
// `max` characters, writes a terminating zero and returns the number copied.
// `dest` must hold `max` + 1 bytes.
std::size_t StripEscapes(char* dest, std::string_view src, std::size_t skip, std::size_t max,
                         EscapeGrammar grammar = EscapeGrammar::Original);

// The same, returning the copy.
std::string StripEscapes(std::string_view src, std::size_t skip = 0,
                         std::size_t max = std::string::npos,
                         EscapeGrammar grammar = EscapeGrammar::Original);
