#pragma once

#include "base/AppSettings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// A socket read can end in the middle of an escape sequence. The start of
// such a sequence is held back and put in front of the next read, so that
// the output never sees the sequence in two pieces.
//
// One read goes:
//     std::string block(HeldTail::kBlockSize, '\0');
//     std::size_t held = tail.Restore(block.data());
//     long n = socket.read(block.data() + held, HeldTail::ReadLimit(held));
//     if (n <= 0) -> nothing to show (a restored tail is dropped with the block)
//     block.resize(tail.Complete(block.data(), held + n));
// or simply `tail.ReadBlock(read)`, which does exactly that.
class HeldTail {
public:
    // Size of a text block with its terminator, and of the held tail buffer.
    static constexpr std::size_t kBlockSize = 32767;
    // Most bytes one read takes, leaving room in front for a short tail.
    static constexpr std::size_t kMaxRead = 32717;

    // Copies the held tail to the start of `block` (kBlockSize bytes),
    // empties it, and returns its length.
    std::size_t Restore(char* block);

    // Room for the read after a restored tail of `restored` bytes: kMaxRead,
    // less where a long tail would otherwise overflow the block.
    static std::size_t ReadLimit(std::size_t restored);

    // Ends a read: `length` bytes of text (the restored tail and what was
    // read). Terminates the text, moves an escape sequence cut off at its end
    // into the held tail, and returns the length of the text left to show.
    std::size_t Complete(char* block, std::size_t length);

    // One whole read. `read(dest, max)` reads at most `max` bytes and returns
    // the count, or 0 or less when nothing came (closed or failed). Returns
    // the text to show, possibly empty, or nothing when the read gave nothing.
    template <class ReadFn> std::optional<std::string> ReadBlock(ReadFn&& read) {
        std::string block(kBlockSize, '\0');
        const std::size_t held = Restore(block.data());
        const auto n = read(block.data() + held, ReadLimit(held));
        if (n <= 0)
            return std::nullopt;
        block.resize(Complete(block.data(), held + static_cast<std::size_t>(n)));
        return block;
    }

    std::size_t HeldLength() const { return m_length; }

    // Longest cut-off sequence held back in the full grammar; a longer one
    // is dropped, together with its rest at the front of the next read.
    // Links (display/Hyperlink.h) carry an address and may be longer.
    static constexpr std::size_t kMaxHeldSequence = 64;

    // The character set decides what is held back: the original 7-bit
    // reading holds only the original short forms and links; the others hold any cut
    // CSI or OSC sequence and a UTF-8 character cut in two.
    void SetCharacterSet(CharacterSet charset) { m_charset = charset; }

private:
    // What is being dropped of an over-long sequence at the front of the
    // next read.
    enum class Dropping { Nothing, CsiBody, Osc, OscEscape };

    std::size_t CutOffStart(const char* text, std::size_t length);
    std::size_t DropContinuation(char* block, std::size_t length);

    std::array<char, kBlockSize> m_tail{};
    std::size_t m_length = 0;
    CharacterSet m_charset = CharacterSet::SevenBit;
    Dropping m_dropping = Dropping::Nothing;
};

// Where an escape sequence cut off by the end of `text` begins: walking back
// from the last byte over at most two digits, then over a ';' or '[' and
// again, the walk must stop on an ESC. Returns `length` when nothing is cut
// off. ESC alone, ESC '[' and ESC '[' with numbers of one or two digits and
// their separators are caught; other incomplete forms are left in the text.
std::size_t CutOffEscapeStart(const char* text, std::size_t length);

// Where an OSC 8 hyperlink sequence that the end of `text` cut off begins
// (also when only the ESC of its ST came), or `length`.
std::size_t CutOffHyperlinkStart(const char* text, std::size_t length);

// The same for the full grammar: where a CSI or OSC sequence (or a lone ESC)
// that the end of `text` cut off begins, or `length`.
std::size_t CutOffFullEscapeStart(const char* text, std::size_t length);
