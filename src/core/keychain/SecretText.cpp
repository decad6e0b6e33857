#include "keychain/SecretText.h"

#include <cstring>

void WipeBytes(void* data, std::size_t size) {
    if (data && size)
        explicit_bzero(data, size);
}

void WipeString(std::string& text) {
    // The whole capacity: a string that shrank keeps the old bytes past its
    // end.
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

SecretText::SecretText(std::string_view text) {
    reserve(text.size());
    m_text.append(text);
}

SecretText::SecretText(SecretText&& other) noexcept {
    // A short text lives inside the string object itself, so a move copies
    // it: take it over by hand and wipe the source.
    reserve(other.m_text.size());
    m_text.append(other.m_text);
    other.clear();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        clear();
        reserve(other.m_text.size());
        m_text.append(other.m_text);
        other.clear();
    }
    return *this;
}

SecretText::~SecretText() { clear(); }

void SecretText::reserve(std::size_t size) {
    if (size <= m_text.capacity())
        return;
    std::string bigger;
    bigger.reserve(size);
    bigger.append(m_text);
    WipeString(m_text);
    m_text.swap(bigger);
}

void SecretText::append(std::string_view text) {
    reserve(m_text.size() + text.size());
    m_text.append(text);
}

void SecretText::clear() { WipeString(m_text); }
