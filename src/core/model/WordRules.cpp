#include "model/WordRules.h"

#include "display/CharacterCoding.h"

#include <utf8proc.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t FoldCase(char32_t c) {
    utf8proc_int32_t folded[4];
    int boundclass = 0;
    const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), folded, 4,
                                           UTF8PROC_CASEFOLD, &boundclass);
    if (n == 1)
        return static_cast<char32_t>(folded[0]);
    // Full folding turns this one into several characters; simple folding
    // maps it to the one lower-case letter, if any (U+1E9E to U+00DF, the
    // Greek capitals with prosgegrammeni), and leaves the dotted capital I,
    // which has no simple folding, alone.
    if (c == 0x130)
        return c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

WordChar Classify(char32_t c, std::uint32_t length) {
    return {length, IsWordSeparator(c), WordKey(c)};
}

// Characters of the Basic Multilingual Plane are asked of the Unicode tables
// once per block of 256, on first use, and looked up after that: a text uses
// a few such blocks (Latin, Cyrillic, punctuation, CJK marks), each costing
// two kilobytes, and case folding is no longer done per character.
class PlanePages {
public:
    WordChar Get(char32_t c, std::uint32_t length) {
        const Page* page = m_pages[c >> 8].load(std::memory_order_acquire);
        if (page == nullptr)
            page = Fill(c >> 8);
        const Entry e = page->entries[c & 0xFF];
        return {length, e.delimiter, e.key};
    }

private:
    struct Entry {
        char32_t key;
        bool delimiter;
    };
    struct Page {
        std::array<Entry, 256> entries;
    };

    Page* Fill(char32_t pageIndex) {
        auto page = std::make_unique<Page>();
        for (char32_t i = 0; i < 256; ++i) {
            const char32_t c = (pageIndex << 8) | i;
            page->entries[i] = {WordKey(c), IsWordSeparator(c)};
        }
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
// initialiser could read a word.
constinit PlanePages gPlanePages;

WordChar ClassifyWide(char32_t c, std::uint32_t length) {
    // CJK ideographs and Hangul syllables: letters without case.
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0xAC00 && c <= 0xD7A3))
        return {length, false, c};
    if (c < 0x10000)
        return gPlanePages.Get(c, length);
    return Classify(c, length);
}

WordChar ReadWindows1252(unsigned char b) {
    const char32_t c = Windows1252Char(b);
    // The five bytes Windows-1252 leaves undefined read as U+FFFD, as they
    // do in a pattern kept in that set.
    return ClassifyWide(c != 0 ? c : kReplacement, 1);
}

} // namespace

bool IsWordSeparator(char32_t c) {
    if (c < 0x80)
        return IsAsciiDelimiter(static_cast<unsigned char>(c));
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PO:
        return true;
    default:
        return false;
    }
}

bool IsSpaceSeparator(char32_t c) {
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

char32_t WordKey(char32_t c) {
    if (c >= 0x80)
        c = FoldCase(c);
    // The Kelvin sign and the long s fold into ASCII.
    if (c >= 'a' && c <= 'z')
        c -= 32;
    return c;
}

WordChar ReadWideWordChar(const char* p, CharacterSet set) {
    const auto b = static_cast<unsigned char>(*p);
    if (set == CharacterSet::Windows1252)
        return ReadWindows1252(b);
    // The two- and three-byte forms that letters of most scripts take, read
    // here directly; anything else is checked in full below. (A zero byte is
    // no continuation byte, so nothing is read past the text's end.)
    const auto c1 = static_cast<unsigned char>(p[1]);
    if (b >= 0xC2 && b <= 0xDF && (c1 & 0xC0) == 0x80)
        return ClassifyWide((char32_t(b & 0x1F) << 6) | (c1 & 0x3F), 2);
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && (c1 & 0xC0) == 0x80) {
        const auto c2 = static_cast<unsigned char>(p[2]);
        if ((c2 & 0xC0) == 0x80)
            return ClassifyWide(
                (char32_t(b & 0x0F) << 12) | (char32_t(c1 & 0x3F) << 6) | (c2 & 0x3F), 3);
    }
    const std::size_t n = Utf8SequenceLength(std::string_view(p, strnlen(p, 4)));
    if (n >= 2)
        return ClassifyWide(DecodeUtf8(std::string_view(p, n)), static_cast<std::uint32_t>(n));
    if (set == CharacterSet::Automatic)
        return ReadWindows1252(b);
    return {1, false, kReplacement};
}

std::string WordPattern(std::string_view pattern, CharacterSet set) {
    if (set == CharacterSet::SevenBit || !HasNonUtf8(pattern))
        return std::string(pattern);
    std::string utf8;
    utf8.reserve(pattern.size() * 2);
    for (char ch : pattern) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            utf8 += ch;
            continue;
        }
        const char32_t c = Windows1252Char(b);
        AppendUtf8(utf8, c != 0 ? c : kReplacement);
    }
    return utf8;
}
