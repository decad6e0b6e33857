#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of a password. The buffer is wiped when it is let go of, so that a
// password does not linger in freed memory (or a core dump) after its one
// use. It cannot be copied by accident: every copy would be one more place
// to wipe.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText();

    std::string_view view() const { return m_text; }
    bool empty() const { return m_text.empty(); }
    std::size_t size() const { return m_text.size(); }
    // Room is made once up front: a string that grows moves its bytes and
    // leaves the old buffer unwiped.
    void reserve(std::size_t size);
    void append(std::string_view text);
    void clear();

private:
    std::string m_text;
};

// Overwrites the bytes of a buffer the caller owns in a way the compiler may
// not leave out as a dead store.
void WipeBytes(void* data, std::size_t size);
void WipeString(std::string& text);
