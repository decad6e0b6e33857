#include "display/LineLinks.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/Hyperlink.h"
#include "display/OutputBuffer.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// One character of the line as it shows.
struct Shown {
    char32_t code;
    int column;
    int width;
    bool inSentLink;
    int row; // which stored line it stands on, when wrapped lines are read as one
};

struct SentSpan {
    std::size_t first; // index of its first character
    std::size_t end;   // one past its last
    std::string_view uri;
};

bool IsAsciiAlnum(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char32_t Lower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool IsUnicodeSpace(char32_t c) {
    return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// What can stand in an address found in text. Quotes and angle brackets
// are how addresses are set off in prose, so they end one.
bool IsAddressChar(char32_t c) {
    if (c < 0x80)
        return c > 0x20 && c != 0x7F && c != '<' && c != '>' && c != '"' && c != '`';
    return !IsUnicodeSpace(c) && c != 0xFFFD;
}

// Punctuation that ends a sentence rather than an address.
bool IsTrailingPunctuation(char32_t c) {
    switch (c) {
    case '.': case ',': case ';': case ':': case '!': case '?': case '\'': case '*':
    case 0x2026: case 0x00BB: case 0x2019: case 0x201D: case 0x3001: case 0x3002:
    case 0xFF01: case 0xFF0C: case 0xFF0E: case 0xFF1F: case 0x300D: case 0x300F:
        return true;
    default:
        return false;
    }
}

char32_t OpeningOf(char32_t close) {
    switch (close) {
    case ')': return '(';
    case ']': return '[';
    case '}': return '{';
    default: return 0;
    }
}

// How many of `prefix` start at `at`, compared without case.
bool StartsWith(const std::vector<Shown>& chars, std::size_t at, std::string_view prefix) {
    if (chars.size() - at < prefix.size())
        return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (Lower(chars[at + k].code) != static_cast<char32_t>(prefix[k]))
            return false;
    return true;
}

// The scheme's length ("http://" or "https://") at `at`, or 0.
std::size_t SchemeAt(const std::vector<Shown>& chars, std::size_t at) {
    if (StartsWith(chars, at, "https://"))
        return 8;
    if (StartsWith(chars, at, "http://"))
        return 7;
    return 0;
}

bool IsHostByte(unsigned char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c >= 0x80;
}

// The authority after "scheme://": optional user info, a host name (any
// script) or a bracketed IPv6 literal, an optional numeric port.
bool IsWellFormedAuthority(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1)
            return false;
        for (const char c : authority.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        host = {};
        port = authority.substr(close + 1);
        if (!port.empty() && port.front() != ':')
            return false;
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon);
        }
        if (host.empty() || host.front() == '.' || host.front() == '-')
            return false;
        bool named = false;
        for (const char c : host) {
            const auto u = static_cast<unsigned char>(c);
            if (!IsHostByte(u))
                return false;
            named = named || IsAsciiAlnum(u) || u >= 0x80;
        }
        if (!named)
            return false;
    }
    if (!port.empty()) {
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5)
            return false;
        for (const char c : port)
            if (c < '0' || c > '9')
                return false;
    }
    return true;
}

std::string Utf8Of(const std::vector<Shown>& chars, std::size_t first, std::size_t end) {
    std::string out;
    for (std::size_t k = first; k < end; ++k)
        AppendUtf8(out, chars[k].code);
    return out;
}

// The piece of chars[first, end) that stands on `row`, if any.
std::optional<OutputLink> MakeLink(const std::vector<Shown>& chars, std::size_t first,
                                   std::size_t end, int row) {
    std::size_t a = first;
    while (a < end && chars[a].row != row)
        ++a;
    std::size_t b = a;
    while (b < end && chars[b].row == row)
        ++b;
    if (a == b)
        return std::nullopt;
    OutputLink link;
    link.column = chars[a].column;
    link.columns = chars[b - 1].column + chars[b - 1].width - link.column;
    link.shownText = Utf8Of(chars, first, end);
    return link;
}

// The end of an address that starts at `first` (its scheme already read),
// with the punctuation of the sentence around it left off; `end` past
// kMaxLinkAddress characters means it is too long to be a link.
std::size_t AddressEnd(const std::vector<Shown>& chars, std::size_t first, std::size_t scheme) {
    std::size_t end = first + scheme;
    const std::size_t limit = first + kMaxLinkAddress + 1;
    while (end < chars.size() && end < limit && !chars[end].inSentLink &&
           IsAddressChar(chars[end].code))
        ++end;
    if (end == limit)
        return end;
    // A closing bracket belongs to the address only when the address
    // opened it: "(see http://x/a_(b))" keeps one of the two. Opened less
    // closed, per kind of bracket, over what is left of the address.
    int depth[3] = {0, 0, 0};
    auto kind = [](char32_t c) {
        switch (c) {
        case '(': case ')': return 0;
        case '[': case ']': return 1;
        case '{': case '}': return 2;
        default: return -1;
        }
    };
    for (std::size_t k = first; k < end; ++k) {
        const int at = kind(chars[k].code);
        if (at >= 0)
            depth[at] += OpeningOf(chars[k].code) == 0 ? 1 : -1;
    }
    while (end > first + scheme) {
        const char32_t last = chars[end - 1].code;
        if (IsTrailingPunctuation(last)) {
            --end;
            continue;
        }
        if (OpeningOf(last) == 0 || depth[kind(last)] >= 0)
            break;
        ++depth[kind(last)];
        --end;
    }
    return end;
}

void FindAddresses(const std::vector<Shown>& chars, int row, std::vector<OutputLink>& links) {
    for (std::size_t i = 0; i < chars.size();) {
        const bool boundary = i == 0 || !IsAsciiAlnum(chars[i - 1].code);
        const std::size_t scheme = boundary && !chars[i].inSentLink ? SchemeAt(chars, i) : 0;
        if (scheme == 0) {
            ++i;
            continue;
        }
        std::size_t end = AddressEnd(chars, i, scheme);
        if (end - i > kMaxLinkAddress) {
            // Too long to open as it stands: none of it becomes a link.
            while (end < chars.size() && !chars[end].inSentLink && IsAddressChar(chars[end].code))
                ++end;
            i = end;
            continue;
        }
        std::string address = Utf8Of(chars, i, end);
        if (IsWebAddress(address)) {
            if (auto link = MakeLink(chars, i, end, row)) {
                link->address = std::move(address);
                links.push_back(std::move(*link));
            }
        }
        i = std::max(end, i + 1);
    }
}

} // namespace

bool IsWebAddress(std::string_view address) {
    std::size_t scheme = 0;
    auto startsNoCase = [&](std::string_view prefix) {
        if (address.size() < prefix.size())
            return false;
        for (std::size_t k = 0; k < prefix.size(); ++k)
            if (Lower(static_cast<unsigned char>(address[k])) != static_cast<char32_t>(prefix[k]))
                return false;
        return true;
    };
    if (startsNoCase("https://"))
        scheme = 8;
    else if (startsNoCase("http://"))
        scheme = 7;
    else
        return false;
    if (address.size() > kMaxLinkAddress || HasNonUtf8(address))
        return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    const std::string_view rest = address.substr(scheme);
    return IsWellFormedAuthority(rest.substr(0, rest.find_first_of("/?#")));
}

bool OutputLink::Opens() const {
    return IsWebAddress(address);
}

bool OutputLink::ShowsOtherText() const {
    if (!sent)
        return false;
    std::string_view shown = shownText;
    while (!shown.empty() && shown.front() == ' ')
        shown.remove_prefix(1);
    while (!shown.empty() && shown.back() == ' ')
        shown.remove_suffix(1);
    return shown != address;
}

namespace {

// Reads one stored line onto the end of `chars` as it shows, and the links
// the server marked in it; a link left open ends with the line. Up to
// `skip` leading spaces (the indent of a wrapped line) are left out.
void ReadRow(std::string_view line, CharacterSet charset, int row, int skip,
             std::vector<Shown>& chars, std::vector<SentSpan>& spans) {
    const EscapeGrammar grammar = GrammarFor(charset);
    std::optional<SentSpan> open;
    auto closeOpen = [&] {
        if (open && chars.size() > open->first) {
            open->end = chars.size();
            spans.push_back(*open);
        }
        open.reset();
    };
    auto add = [&](char32_t code, int column, int width) {
        if (skip > 0 && code == ' ') {
            --skip;
            return;
        }
        skip = 0;
        chars.push_back({code, column, width, open.has_value(), row});
    };
    int column = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t n = EscapeLength(line.substr(pos), grammar);
        if (n > 1) {
            if (const auto link = ParseHyperlink(line.substr(pos, n))) {
                // A new link ends the one before it: links do not nest.
                closeOpen();
                if (!link->uri.empty())
                    open = SentSpan{chars.size(), 0, link->uri};
            }
            pos += n;
            continue;
        }
        const auto u = static_cast<unsigned char>(line[pos]);
        if (u < 0x80) {
            add(u, column, 1);
            ++column;
            ++pos;
            continue;
        }
        // Read as the painter reads it, so columns agree with the screen.
        if (charset == CharacterSet::SevenBit) {
            ++pos;
            continue;
        }
        const DisplayChar c = ReadDisplayChar(line.substr(pos), charset);
        if (c.Shown())
            add(c.code, column, c.width);
        column += c.width;
        pos += c.length;
    }
    closeOpen();
}

std::vector<OutputLink> Collect(const std::vector<Shown>& chars,
                                const std::vector<SentSpan>& spans, int row) {
    std::vector<OutputLink> links;
    for (const SentSpan& span : spans) {
        if (auto link = MakeLink(chars, span.first, span.end, row)) {
            link->address = std::string(span.uri);
            link->sent = true;
            links.push_back(std::move(*link));
        }
    }
    FindAddresses(chars, row, links);
    std::stable_sort(links.begin(), links.end(),
                     [](const OutputLink& a, const OutputLink& b) { return a.column < b.column; });
    if (links.size() > static_cast<std::size_t>(kMaxLinksPerLine))
        links.resize(static_cast<std::size_t>(kMaxLinksPerLine));
    return links;
}

// One stored line read on its own: its columns, and whether its first and
// last characters could belong to an address.
struct RowShape {
    int columns = 0;
    bool startsInAddress = false;
    bool endsInAddress = false;
};

RowShape ShapeOf(std::string_view line, CharacterSet charset, int skip) {
    std::vector<Shown> chars;
    std::vector<SentSpan> spans;
    ReadRow(line, charset, 0, skip, chars, spans);
    RowShape shape;
    if (chars.empty())
        return shape;
    shape.columns = chars.back().column + chars.back().width;
    shape.startsInAddress = !chars.front().inSentLink && IsAddressChar(chars.front().code);
    shape.endsInAddress = !chars.back().inSentLink && IsAddressChar(chars.back().code);
    return shape;
}

} // namespace

std::vector<OutputLink> FindLinks(std::string_view line, CharacterSet charset) {
    std::vector<Shown> chars;
    std::vector<SentSpan> spans;
    ReadRow(line, charset, 0, 0, chars, spans);
    return Collect(chars, spans, 0);
}

std::vector<OutputLink> FindLinks(const OutputBuffer& store, int index, CharacterSet charset,
                                  const WrapShape& wrap) {
    if (index < 0 || index >= store.LineCount())
        return {};
    const int skip = wrap.indent ? 2 : 0;
    // Row r goes on in row r - 1 when the store broke it at the wrap width
    // in the middle of an address: r filled the width and ends in address
    // characters, and r - 1 goes on with them. A line that happened to be
    // exactly as wide as the wrap width and was followed by such a line
    // reads the same; that is the price of reading addresses whole.
    auto joins = [&](int older) {
        const RowShape a = ShapeOf(store.Line(older), charset, 0);
        if (a.columns < wrap.width || !a.endsInAddress)
            return false;
        return ShapeOf(store.Line(older - 1), charset, skip).startsInAddress;
    };
    const int most = std::min<int>(64, static_cast<int>(kMaxLinkAddress) / std::max(1, wrap.width) + 1);
    int oldest = index;
    while (oldest + 1 < store.LineCount() && oldest - index < most && joins(oldest + 1))
        ++oldest;
    int newest = index;
    while (newest > 0 && index - newest < most && joins(newest))
        --newest;
    if (oldest == newest)
        return FindLinks(store.Line(index), charset);
    std::vector<Shown> chars;
    std::vector<SentSpan> spans;
    for (int row = oldest; row >= newest; --row)
        ReadRow(store.Line(row), charset, row, row == oldest ? 0 : skip, chars, spans);
    return Collect(chars, spans, index);
}

const OutputLink* LinkAt(const std::vector<OutputLink>& links, int column) {
    for (const OutputLink& link : links)
        if (link.Covers(column))
            return &link;
    return nullptr;
}
