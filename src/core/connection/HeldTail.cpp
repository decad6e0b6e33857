#include "connection/HeldTail.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/Hyperlink.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char kEscape = '\x1b';
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

std::size_t CutOffEscapeStart(const char* text, std::size_t length) {
    if (length == 0)
        return 0;
    std::size_t i = length - 1;
    for (;;) {
        for (int digits = 0; digits < 2 && i > 0 && IsDigit(text[i]); ++digits)
            --i;
        if (i > 0 && (text[i] == ';' || text[i] == '['))
            --i;
        else
            break;
    }
    return text[i] == kEscape ? i : length;
}

std::size_t CutOffFullEscapeStart(const char* text, std::size_t length) {
    const std::string_view all(text, length);
    std::size_t esc = all.rfind(kEscape);
    if (esc == std::string_view::npos)
        return length;
    // An ESC at the very end may be the first half of the ESC '\\' that
    // ends an OSC string begun earlier.
    if (esc + 1 == length && esc > 0) {
        const std::size_t before = all.rfind(kEscape, esc - 1);
        if (before != std::string_view::npos && IsSequencePrefix(all.substr(before)))
            return before;
    }
    return IsSequencePrefix(all.substr(esc)) ? esc : length;
}

std::size_t CutOffHyperlinkStart(const char* text, std::size_t length) {
    const std::string_view all(text, length);
    std::size_t esc = all.rfind(kEscape);
    if (esc == std::string_view::npos)
        return length;
    if (esc + 1 == length && esc > 0) {
        const std::size_t before = all.rfind(kEscape, esc - 1);
        if (before != std::string_view::npos && IsHyperlinkPrefix(all.substr(before)))
            return before;
    }
    return IsHyperlinkPrefix(all.substr(esc)) ? esc : length;
}

std::size_t HeldTail::CutOffStart(const char* text, std::size_t length) {
    std::size_t start = length;
    if (m_charset == CharacterSet::SevenBit) {
        // A link cut in two would otherwise show its first half as text.
        start = CutOffHyperlinkStart(text, length);
        if (start == length)
            return CutOffEscapeStart(text, length);
    } else {
        start = CutOffFullEscapeStart(text, length);
    }
    if (start < length) {
        const bool link = IsHyperlinkPrefix(std::string_view(text + start, length - start));
        if (length - start > (link ? kMaxHyperlinkSequence : kMaxHeldSequence)) {
            // Too long to be a sequence worth keeping: drop it, and what
            // is left of it at the front of the next read.
            const std::string_view cut(text + start, length - start);
            m_dropping = cut.size() > 1 && cut[1] == ']' ? Dropping::Osc : Dropping::CsiBody;
            if (cut.back() == kEscape && m_dropping == Dropping::Osc)
                m_dropping = Dropping::OscEscape;
            m_length = 0;
            return start;
        }
        return start;
    }
    if (m_charset != CharacterSet::Windows1252)
        return length - CutOffUtf8Length(std::string_view(text, length));
    return length;
}

std::size_t HeldTail::DropContinuation(char* block, std::size_t length) {
    std::size_t i = 0;
    while (m_dropping != Dropping::Nothing && i < length) {
        const auto c = static_cast<unsigned char>(block[i]);
        switch (m_dropping) {
        case Dropping::CsiBody:
            if (c >= 0x20 && c <= 0x3F) {
                ++i;
            } else {
                if (c >= 0x40 && c <= 0x7E)
                    ++i; // the final byte ends it
                m_dropping = Dropping::Nothing;
            }
            break;
        case Dropping::Osc:
            if (c == '\a') {
                ++i;
                m_dropping = Dropping::Nothing;
            } else if (c == static_cast<unsigned char>(kEscape)) {
                ++i;
                m_dropping = Dropping::OscEscape;
            } else if (c < 0x20) {
                m_dropping = Dropping::Nothing; // a line end: it was never an OSC string
            } else {
                ++i;
            }
            break;
        case Dropping::OscEscape:
            if (c == '\\')
                ++i;
            m_dropping = Dropping::Nothing;
            break;
        default:
            m_dropping = Dropping::Nothing;
            break;
        }
    }
    std::memmove(block, block + i, length - i);
    return length - i;
}

std::size_t HeldTail::Restore(char* block) {
    const std::size_t n = m_length;
    std::memcpy(block, m_tail.data(), n);
    m_length = 0;
    return n;
}

std::size_t HeldTail::ReadLimit(std::size_t restored) {
    const std::size_t room = kBlockSize - 1 - std::min(restored, kBlockSize - 1);
    return std::min(kMaxRead, room);
}

std::size_t HeldTail::Complete(char* block, std::size_t length) {
    length = std::min(length, kBlockSize - 1);
    if (m_dropping != Dropping::Nothing)
        length = DropContinuation(block, length);
    const bool dropping = m_dropping != Dropping::Nothing;
    std::size_t start = dropping ? length : CutOffStart(block, length);
    if (m_dropping != Dropping::Nothing && !dropping) {
        // CutOffStart found an over-long sequence: nothing is held.
        block[start] = '\0';
        return start;
    }
    // A tail that fills the whole block would leave the next read no room;
    // it cannot be a sequence worth keeping together, so it is shown as it is.
    if (length - start >= kBlockSize - 1)
        start = length;
    std::memcpy(m_tail.data(), block + start, length - start);
    m_length = length - start;
    block[start] = '\0';
    return start;
}
