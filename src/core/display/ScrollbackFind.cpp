#include "display/ScrollbackFind.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

struct ScrollbackFinder::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

namespace {

// A literal text as a pattern: every ASCII sign is escaped, which PCRE2
// allows for any non-alphanumeric character; letters, digits and non-ASCII
// characters stand for themselves.
std::string LiteralPattern(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size() * 2);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u)) {
            if (u < 0x20 || u == 0x7F) {
                // \x{..} keeps control characters out of the pattern syntax.
                static const char hex[] = "0123456789abcdef";
                pattern += "\\x{";
                pattern += hex[u >> 4];
                pattern += hex[u & 15];
                pattern += '}';
                continue;
            }
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

} // namespace

ScrollbackFinder::ScrollbackFinder() = default;
ScrollbackFinder::~ScrollbackFinder() = default;

bool ScrollbackFinder::HasQuery() const { return m_compiled != nullptr; }

std::optional<std::string> ScrollbackFinder::SetQuery(const FindOptions& options) {
    m_compiled.reset();
    if (options.text.empty())
        return std::nullopt;
    std::string pattern =
        options.regularExpression ? options.text : LiteralPattern(options.text);
    if (options.wholeWords)
        pattern = "(?<!\\w)(?:" + pattern + ")(?!\\w)";
    // The text typed may not be valid UTF-8 only if it came from elsewhere;
    // PCRE2 checks it and says so.
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     flags, &error, &errorOffset, nullptr);
    if (code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        std::string text = "Invalid regular expression: ";
        text += reinterpret_cast<const char*>(message);
        if (options.regularExpression && !options.wholeWords)
            text += " (at character " +
                    std::to_string(std::min<std::size_t>(errorOffset + 1, pattern.size())) + ")";
        return text;
    }
    // JIT makes a scan of a long scroll-back several times faster; where it
    // is not available the interpreter gives the same matches.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_compiled = std::make_unique<Compiled>();
    m_compiled->code = code;
    m_compiled->data = pcre2_match_data_create_from_pattern(code, nullptr);
    return std::nullopt;
}

void ScrollbackFinder::ShowLine(std::string_view line, CharacterSet charset, Shown& shown) const {
    shown.text.clear();
    shown.columns.clear();
    shown.joins.clear();
    const EscapeGrammar grammar = GrammarFor(charset);
    int column = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t n = EscapeLength(line.substr(pos), grammar);
        if (n > 1) {
            pos += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(line[pos]);
        if (b < 0x80) {
            // A lone ESC (or another control character kept in the store)
            // takes a column on the grid; it reads as a space.
            shown.text += b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
            shown.columns.push_back(column);
            shown.joins.push_back(false);
            ++column;
            ++pos;
            continue;
        }
        if (charset == CharacterSet::SevenBit) {
            ++pos; // not shown in 7-bit
            continue;
        }
        const DisplayChar c = ReadDisplayChar(line.substr(pos), charset);
        pos += c.length;
        if (!c.Shown())
            continue;
        const std::size_t before = shown.text.size();
        AppendUtf8(shown.text, c.code);
        const bool mark = c.width == 0;
        for (std::size_t i = before; i < shown.text.size(); ++i) {
            shown.columns.push_back(column);
            // Only the first byte of a mark marks a place a match may not
            // start or end at; the others are inside a character anyway.
            shown.joins.push_back(mark && i == before && before > 0);
        }
        column += c.width;
    }
    shown.columns.push_back(column);
    shown.joins.push_back(false);
}

void ScrollbackFinder::Match(const Shown& shown, int lineIndex, std::vector<FindMatch>& out) const {
    if (!m_compiled)
        return;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(shown.text.data());
    const PCRE2_SIZE length = shown.text.size();
    PCRE2_SIZE start = 0;
    while (start <= length) {
        const int rc = pcre2_match(m_compiled->code, subject, length, start, PCRE2_NO_UTF_CHECK,
                                   m_compiled->data, nullptr);
        if (rc < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_compiled->data);
        const PCRE2_SIZE from = ovector[0];
        const PCRE2_SIZE to = ovector[1];
        // Where the next search starts: past this match, or one character
        // on after an empty one.
        PCRE2_SIZE next = to;
        if (to <= from) {
            next = from + 1;
            while (next < length && (static_cast<unsigned char>(shown.text[next]) & 0xC0) == 0x80)
                ++next;
        }
        // Nothing is found that splits a character from its marks, and an
        // empty match shows nothing.
        if (to > from && !shown.joins[from] && !shown.joins[to]) {
            FindMatch m;
            m.line = lineIndex;
            m.column = shown.columns[from];
            m.columns = std::max(1, shown.columns[to] - shown.columns[from]);
            out.push_back(m);
        }
        start = next;
    }
}

std::vector<FindMatch> ScrollbackFinder::MatchesInLine(std::string_view storedLine, int lineIndex,
                                                       CharacterSet charset) const {
    std::vector<FindMatch> matches;
    if (!m_compiled)
        return matches;
    ShowLine(storedLine, charset, m_shown);
    Match(m_shown, lineIndex, matches);
    return matches;
}

std::optional<FindMatch> ScrollbackFinder::FindOlder(const OutputBuffer& buffer,
                                                     std::optional<FindMatch> from,
                                                     CharacterSet charset) const {
    if (!m_compiled)
        return std::nullopt;
    std::vector<FindMatch> matches;
    int line = from ? from->line : 0;
    for (; line < buffer.LineCount(); ++line) {
        matches.clear();
        ShowLine(buffer.Line(line), charset, m_shown);
        Match(m_shown, line, matches);
        // The rightmost match left of where the search stands.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            if (!from || line > from->line || it->column < from->column)
                return *it;
        }
    }
    return std::nullopt;
}

std::optional<FindMatch> ScrollbackFinder::FindNewer(const OutputBuffer& buffer,
                                                     std::optional<FindMatch> from,
                                                     CharacterSet charset) const {
    if (!m_compiled || !from)
        return std::nullopt;
    std::vector<FindMatch> matches;
    for (int line = std::min(from->line, buffer.LineCount() - 1); line >= 0; --line) {
        matches.clear();
        ShowLine(buffer.Line(line), charset, m_shown);
        Match(m_shown, line, matches);
        for (const FindMatch& m : matches) {
            if (line < from->line || m.column > from->column)
                return m;
        }
    }
    return std::nullopt;
}

ScrollbackFinder::Count ScrollbackFinder::CountMatches(const OutputBuffer& buffer,
                                                       std::optional<FindMatch> current,
                                                       CharacterSet charset) const {
    Count count;
    if (!m_compiled)
        return count;
    std::vector<FindMatch> matches;
    for (int line = 0; line < buffer.LineCount(); ++line) {
        matches.clear();
        ShowLine(buffer.Line(line), charset, m_shown);
        Match(m_shown, line, matches);
        if (current && current->line == line) {
            // Newest first: right to left within the line.
            for (std::size_t i = 0; i < matches.size(); ++i) {
                if (matches[i] == *current)
                    count.position = count.total + static_cast<int>(matches.size() - i);
            }
        }
        count.total += static_cast<int>(matches.size());
    }
    return count;
}
