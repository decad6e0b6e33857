#include "connection/HeldTail.h"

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
    std::size_t start = CutOffEscapeStart(block, length);
    // A tail that fills the whole block would leave the next read no room;
    // it cannot be a sequence worth keeping together, so it is shown as it is.
    if (length - start >= kBlockSize - 1)
        start = length;
    std::memcpy(m_tail.data(), block + start, length - start);
    m_length = length - start;
    block[start] = '\0';
    return start;
}
