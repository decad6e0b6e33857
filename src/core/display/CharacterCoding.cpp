#include "display/CharacterCoding.h"

#include <utf8proc.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

unsigned char Byte(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// Where the next byte of 0x80 or above stands from `i` on (the size when
// there is none). Received text is nearly all ASCII, so eight bytes are
// tested at once.
std::size_t SkipAscii(std::string_view s, std::size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (i + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & kHighBits)
            break;
        i += 8;
    }
    while (i < s.size() && Byte(s, i) < 0x80)
        ++i;
    return i;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of a well-formed two-byte sequence, or of a three-byte one whose
// lead byte allows any continuation (not E0 nor ED, whose second byte has a
// narrower range), at the front of `rest`; 0 for every other case, which the
// full reading decides.
[[gnu::always_inline]] inline std::size_t ShortUtf8Length(std::string_view rest) {
    const unsigned char b = Byte(rest, 0);
    if (rest.size() >= 2 && b >= 0xC2 && b <= 0xDF && IsContinuation(Byte(rest, 1)))
        return 2;
    if (rest.size() >= 3 && ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) &&
        IsContinuation(Byte(rest, 1)) && IsContinuation(Byte(rest, 2)))
        return 3;
    return 0;
}

// The lead byte's sequence length and the range its second byte must fall
// in (RFC 3629's table): this is what rules out overlong forms, surrogates
// and code points above U+10FFFF.
struct Lead {
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
};

Lead LeadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {2};
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3};
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    if (b >= 0xF1 && b <= 0xF3)
        return {4};
    return {};
}

constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

int Windows1252Byte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
        if (kWindows1252High[i] == code)
            return static_cast<int>(0x80 + i);
    return -1;
}

} // namespace

const char kLegacyServerStatus[] =
    "%%% The server sends text that is not UTF-8: commands are now sent as Windows-1252.\n";

std::size_t Utf8SequenceLength(std::string_view rest) {
    if (rest.empty())
        return 0;
    const unsigned char b = Byte(rest, 0);
    if (b < 0x80)
        return 1;
    const Lead lead = LeadOf(b);
    if (lead.length == 0 || rest.size() < static_cast<std::size_t>(lead.length))
        return 0;
    const unsigned char second = Byte(rest, 1);
    if (second < lead.low || second > lead.high)
        return 0;
    for (int i = 2; i < lead.length; ++i)
        if (!IsContinuation(Byte(rest, static_cast<std::size_t>(i))))
            return 0;
    return static_cast<std::size_t>(lead.length);
}

char32_t DecodeUtf8(std::string_view sequence) {
    const unsigned char b = Byte(sequence, 0);
    switch (sequence.size()) {
    case 1:
        return b;
    case 2:
        return (char32_t(b & 0x1F) << 6) | (Byte(sequence, 1) & 0x3F);
    case 3:
        return (char32_t(b & 0x0F) << 12) | (char32_t(Byte(sequence, 1) & 0x3F) << 6) |
               (Byte(sequence, 2) & 0x3F);
    default:
        return (char32_t(b & 0x07) << 18) | (char32_t(Byte(sequence, 1) & 0x3F) << 12) |
               (char32_t(Byte(sequence, 2) & 0x3F) << 6) | (Byte(sequence, 3) & 0x3F);
    }
}

std::size_t CutOffUtf8Length(std::string_view text) {
    // A cut sequence is a lead byte followed by fewer continuation bytes
    // than it needs, each of them in the range the lead allows.
    const std::size_t n = text.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const std::size_t start = n - back;
        const unsigned char b = Byte(text, start);
        if (IsContinuation(b))
            continue;
        const Lead lead = LeadOf(b);
        if (lead.length <= static_cast<int>(back))
            return 0;
        if (back >= 2) {
            const unsigned char second = Byte(text, start + 1);
            if (second < lead.low || second > lead.high)
                return 0;
        }
        return back;
    }
    return 0;
}

char32_t Windows1252Char(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kWindows1252High[byte - 0x80];
    return byte < 0x20 || byte == 0x7F ? 0 : byte;
}

namespace {

int TableWidth(char32_t code) {
    const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(code));
    return width < 0 ? 0 : width;
}

// The widths of the Basic Multilingual Plane, asked of the Unicode tables
// once per block of 256 characters on first use: the store measures every
// character it keeps, and a text uses only a few such blocks.
class WidthPages {
public:
    [[gnu::always_inline]] int Get(char32_t code) {
        const Page* page = m_pages[code >> 8].load(std::memory_order_acquire);
        if (page == nullptr)
            page = Fill(code >> 8);
        return (*page)[code & 0xFF];
    }

private:
    using Page = std::array<std::uint8_t, 256>;

    const Page* Fill(char32_t pageIndex) {
        auto page = std::make_unique<Page>();
        for (char32_t i = 0; i < 256; ++i)
            (*page)[i] = static_cast<std::uint8_t>(TableWidth((pageIndex << 8) | i));
        // Two threads may fill the same page: the first one's stays.
        Page* expected = nullptr;
        if (m_pages[pageIndex].compare_exchange_strong(expected, page.get(),
                                                       std::memory_order_acq_rel))
            return page.release();
        return expected;
    }

    // Pages live as long as the program: they are reachable from here.
    std::array<std::atomic<Page*>, 256> m_pages{};
};

// Constant-initialised, so that it is ready before any other static
// initialiser could measure a character.
constinit WidthPages gWidthPages;

} // namespace

int CharWidth(char32_t code) {
    return code < 0x10000 ? gWidthPages.Get(code) : TableWidth(code);
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

DisplayChar ReadDisplayChar(std::string_view rest, CharacterSet charset) {
    DisplayChar c;
    const unsigned char b = Byte(rest, 0);
    if (charset == CharacterSet::SevenBit)
        return c;
    if (charset == CharacterSet::Windows1252) {
        c.code = Windows1252Char(b);
    } else if (const std::size_t n = ShortUtf8Length(rest); n != 0) {
        // The forms nearly all text takes, read without the general checks.
        c.length = n;
        c.code = n == 2 ? (char32_t(b & 0x1F) << 6) | (Byte(rest, 1) & 0x3F)
                        : (char32_t(b & 0x0F) << 12) | (char32_t(Byte(rest, 1) & 0x3F) << 6) |
                              (Byte(rest, 2) & 0x3F);
        if (c.code < 0xA0)
            c.code = 0; // a C1 control
    } else if (const std::size_t n = Utf8SequenceLength(rest); n > 1) {
        c.length = n;
        c.code = DecodeUtf8(rest.substr(0, n));
        if (c.code < 0xA0)
            c.code = 0; // a C1 control
    } else {
        c.code = charset == CharacterSet::Utf8 ? char32_t(0xFFFD) : Windows1252Char(b);
    }
    if (c.code != 0)
        c.width = CharWidth(c.code);
    return c;
}

std::string DisplayTextUtf8(std::string_view bytes, CharacterSet charset) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (Byte(bytes, i) < 0x80) {
            out += bytes[i++];
            continue;
        }
        const DisplayChar c = ReadDisplayChar(bytes.substr(i), charset);
        if (c.Shown())
            AppendUtf8(out, c.code);
        i += c.length;
    }
    return out;
}

bool HasNonUtf8(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char b = Byte(bytes, i);
        if (b < 0x80) {
            i = SkipAscii(bytes, i);
            continue;
        }
        // Text in other scripts runs character after character: those take
        // the short test, and only the rare forms the full one.
        std::size_t n = ShortUtf8Length(bytes.substr(i));
        if (n == 0)
            n = Utf8SequenceLength(bytes.substr(i));
        if (n == 0)
            return true;
        i += n;
    }
    return false;
}

std::string StoredTextToUtf8(std::string_view bytes) {
    if (!HasNonUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8SequenceLength(bytes.substr(i));
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        const char32_t code = Windows1252Char(Byte(bytes, i));
        // The five undefined bytes have no character; keep them visible as
        // the replacement character rather than lose the fact they were there.
        AppendUtf8(out, code != 0 ? code : char32_t(0xFFFD));
        ++i;
    }
    return out;
}

std::string EncodeUtf8Text(std::string_view text, CharacterSet target) {
    const std::string utf8 = StoredTextToUtf8(text);
    if (target != CharacterSet::Windows1252)
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceLength(std::string_view(utf8).substr(i));
        const char32_t code = DecodeUtf8(std::string_view(utf8).substr(i, n));
        const int b = Windows1252Byte(code);
        out += b >= 0 ? static_cast<char>(b) : '?';
        i += n;
    }
    return out;
}

bool SessionCharset::NoteReceived(std::string_view block) {
    if (m_mode != CharacterSet::Automatic || m_legacyServer || m_agreedUtf8 || !HasNonUtf8(block))
        return false;
    m_legacyServer = true;
    return true;
}

CharacterSet SessionCharset::Outgoing() const {
    if (m_mode == CharacterSet::Automatic)
        return m_legacyServer ? CharacterSet::Windows1252 : CharacterSet::Utf8;
    return m_mode;
}

std::string SessionCharset::Encode(std::string_view text) const {
    const CharacterSet out = Outgoing();
    if (out == CharacterSet::SevenBit)
        return std::string(text);
    return EncodeUtf8Text(text, out);
}
