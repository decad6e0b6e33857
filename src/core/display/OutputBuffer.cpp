#include "display/OutputBuffer.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/Hyperlink.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Where a line stopped.
enum class Stop { EndOfText, LineEnd, Width };

// The text is read from up to two parts: the incomplete newest line taken
// out of the store, then the new block. Escape sequences never span the two:
// each part ends its own text for the grammar.
struct Reader {
    std::string_view parts[2];
    int partCount = 1;
    int part = 0;
    std::size_t pos = 0;

    // Moves on to the next part when the current one is used up; false when
    // the whole text is read.
    bool More() {
        while (pos == parts[part].size()) {
            if (part + 1 >= partCount)
                return false;
            ++part;
            pos = 0;
        }
        return true;
    }
    std::string_view Rest() const { return parts[part].substr(pos); }
};

// How many of the first `limit` bytes at `p` are printable ASCII (0x20-0x7E),
// eight at a time: a byte is flagged when it is below 0x20, is 0x7F, or has
// its top bit set. A borrow from a flagged byte can only flag the bytes
// after it, so the lowest flag is exact.
std::size_t PlainRun(const char* p, std::size_t limit) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kTops = 0x8080808080808080ull;
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= limit) {
            std::uint64_t x;
            std::memcpy(&x, p + n, 8);
            const std::uint64_t low = x & ~kTops;
            const std::uint64_t flags = ((low - 0x20 * kOnes) | (low + kOnes) | x) & kTops;
            if (flags != 0)
                return n + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
            n += 8;
        }
    }
    while (n < limit) {
        const auto u = static_cast<unsigned char>(p[n]);
        if (u < 0x20 || u > 0x7E)
            break;
        ++n;
    }
    return n;
}

} // namespace

OutputBuffer::OutputBuffer(int maxLines)
    : m_maxLines(std::clamp(maxLines, 1, kLongestScrollback)),
      m_lineBuffer(std::make_unique<char[]>(kLineBufferSize)) {}

std::string_view OutputBuffer::Line(int index) const {
    if (index < 0 || index >= m_count)
        return {};
    return m_lines[Slot(index)];
}

void OutputBuffer::Unroll(std::size_t size) {
    if (m_count > 0) {
        // The oldest line sits just after the newest in a full ring, or at
        // the slot m_count - 1 before the newest otherwise.
        const int oldest = Slot(m_count - 1);
        std::rotate(m_lines.begin(), m_lines.begin() + oldest, m_lines.end());
    }
    // Only the m_count lines matter now, in slots 0..m_count-1; a shorter
    // ring keeps the newest of them.
    if (size < static_cast<std::size_t>(m_count)) {
        const std::size_t drop = static_cast<std::size_t>(m_count) - size;
        std::rotate(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(drop),
                    m_lines.begin() + m_count);
        m_count = static_cast<int>(size);
    }
    m_lines.resize(size);
    m_lines.shrink_to_fit();
    m_newest = m_count - 1;
}

void OutputBuffer::SetMaxLines(int maxLines) {
    maxLines = std::clamp(maxLines, 1, kLongestScrollback);
    if (maxLines == m_maxLines)
        return;
    m_maxLines = maxLines;
    if (m_lines.size() > static_cast<std::size_t>(maxLines))
        Unroll(static_cast<std::size_t>(maxLines));
}

void OutputBuffer::PushLine(const char* text, std::size_t length) {
    const std::size_t size = m_lines.size();
    if (static_cast<std::size_t>(m_count) == size && size < static_cast<std::size_t>(m_maxLines)) {
        // Full but allowed to grow: lay the lines out in order and double.
        Unroll(std::min<std::size_t>(static_cast<std::size_t>(m_maxLines),
                                     std::max<std::size_t>(64, size * 2)));
    }
    m_newest = (m_newest + 1) % static_cast<int>(m_lines.size());
    m_lines[static_cast<std::size_t>(m_newest)].assign(text, length);
    if (m_count < m_maxLines)
        ++m_count;
}

AddTextResult OutputBuffer::AddText(std::string_view text, const TextSettings& settings) {
    AddTextResult result;
    if (text.empty())
        return result;
    // A CR LF (or LF CR) that a read split in two is still one line end.
    if (m_pairPending != 0) {
        if (text.front() == m_pairPending)
            text.remove_prefix(1);
        m_pairPending = 0;
        if (text.empty())
            return result;
    }

    // Room in the line buffer for the visible part of any line: a wrap width
    // that large cannot come from a real window.
    constexpr int kMaxWidth = static_cast<int>(kLineBufferSize) - 1 - 16;
    const int width = std::clamp(settings.WrapWidth(), 1, kMaxWidth);
    // Most columns a line can reach: a tab may pass the width by up to 7, and
    // an indent stands even in a window narrower than itself.
    const std::size_t maxColumns = static_cast<std::size_t>(std::max(width, 2)) + 8;
    const std::size_t capacity = kLineBufferSize - 1;
    const CharacterSet charset = settings.charset;
    const EscapeGrammar grammar = GrammarFor(charset);
    const bool unicode = charset != CharacterSet::SevenBit;

    Reader in;
    bool lineCounts = true; // a continued line was counted when it began
    if (!m_newestComplete && m_count > 0) {
        m_oldPart.swap(m_lines[static_cast<std::size_t>(m_newest)]);
        m_newest = Slot(1);
        --m_count;
        in.parts[0] = m_oldPart;
        in.parts[1] = text;
        in.partCount = 2;
        lineCounts = false;
        result.continuedNewest = true;
    } else {
        in.parts[0] = text;
    }

    char* const line = m_lineBuffer.get();
    std::size_t length = 0;
    std::size_t column = 0;
    Stop stop = Stop::EndOfText;

    for (;;) {
        // Build one line. The break position is the last space read into it
        // (its place in the line and in the text); -1 when there is none.
        std::ptrdiff_t breakAt = -1;
        int breakPart = 0;
        std::size_t breakPos = 0;
        bool tookAny = false;
        int linksInLine = 0;

        for (;;) {
            if (!in.More()) {
                stop = Stop::EndOfText;
                break;
            }
            const std::string_view part = in.parts[in.part];
            const char c = part[in.pos];
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u <= 0x7E) {
                // Plain printable bytes take one column each and change no
                // state, so a run of them up to the width goes in at once;
                // only its last space matters for word wrap.
                if (column >= static_cast<std::size_t>(width) && tookAny) {
                    stop = Stop::Width;
                    break;
                }
                const std::size_t room = column < static_cast<std::size_t>(width)
                                             ? static_cast<std::size_t>(width) - column
                                             : 1;
                const char* from = part.data() + in.pos;
                const std::size_t run = PlainRun(from, std::min(room, part.size() - in.pos));
                std::memcpy(line + length, from, run);
                for (std::size_t i = run; i-- > 0;) {
                    if (from[i] == ' ') {
                        breakAt = static_cast<std::ptrdiff_t>(length + i);
                        breakPart = in.part;
                        breakPos = in.pos + i;
                        break;
                    }
                }
                length += run;
                column += run;
                in.pos += run;
                tookAny = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
                stop = Stop::LineEnd;
                break;
            }
            DisplayChar wide;
            if (unicode && u >= 0x80)
                wide = ReadDisplayChar(in.Rest(), charset);
            // A combining mark stays with the character before it, even at
            // the wrap width; a wide character does not fit the last column.
            const bool attaches = wide.Shown() && wide.width == 0;
            const std::size_t needed = wide.Shown() && wide.width > 1 ? wide.width - 1 : 0;
            // A line always takes at least one character before the width can
            // stop it, or a width at or below the indent would never end.
            if (!attaches && column + needed >= static_cast<std::size_t>(width) && tookAny) {
                stop = Stop::Width;
                break;
            }
            tookAny = true;

            if (wide.Shown()) {
                // Room is kept for one byte per column still to come, as for
                // colour sequences; a character that would eat into it is
                // dropped, so the buffer never overflows.
                const std::size_t columnsAfter =
                    maxColumns - std::min(maxColumns, column + wide.width);
                if (length + wide.length + columnsAfter <= capacity) {
                    std::memcpy(line + length, part.data() + in.pos, wide.length);
                    length += wide.length;
                    column += wide.width;
                }
                in.pos += wide.length;
            } else if (u >= 0x80 && unicode) {
                in.pos += wide.length; // a byte with no character in this set
            } else if (c == kEsc) {
                const std::size_t n = EscapeLength(in.Rest(), grammar);
                if (n == 1) {
                    line[length++] = c;
                    ++column;
                } else {
                    const char final = part[in.pos + n - 1];
                    if (final == 'm' &&
                        (!unicode || IsColourSequence(part.substr(in.pos, n)))) {
                        if (length + n + (maxColumns - column) <= capacity) {
                            std::memcpy(line + length, part.data() + in.pos, n);
                            length += n;
                        }
                    } else if (final == 'K') {
                        const char before = part[in.pos + n - 2];
                        if (before == '1') {
                            // Blank what stands on the row so far; the text
                            // that follows keeps its column.
                            std::memset(line, ' ', column);
                            length = column;
                            breakAt = -1;
                        } else if (before == '2') {
                            length = 0;
                            breakAt = -1;
                        }
                    } else if (length + (maxColumns - column) < capacity) {
                        // A link is kept like a colour sequence: no column,
                        // and only where the line's room allows.
                        const std::size_t kept =
                            KeepHyperlink(part.substr(in.pos, n), linksInLine, line + length,
                                          capacity - length - (maxColumns - column));
                        length += kept;
                        linksInLine += kept != 0 ? 1 : 0;
                    }
                }
                in.pos += n;
            } else if (c == '\t') {
                const std::size_t spaces = 8 - column % 8;
                std::memset(line + length, ' ', spaces);
                length += spaces;
                column += spaces;
                ++in.pos;
            } else {
                if (c == '\a' && settings.bellSound)
                    ++result.bells;
                ++in.pos;
            }
        }

        if (stop == Stop::Width && settings.wordWrap && breakAt > 0) {
            // Cut at the last space: what followed it is read again for the
            // next line, and the space itself is dropped.
            length = static_cast<std::size_t>(breakAt);
            in.part = breakPart;
            in.pos = breakPos + 1;
        } else if (stop == Stop::LineEnd) {
            const std::string_view part = in.parts[in.part];
            const char c = part[in.pos++];
            const char pair = c == '\r' ? '\n' : '\r';
            if (in.pos < part.size() && part[in.pos] == pair)
                ++in.pos;
            else if (in.pos == part.size() && in.part == in.partCount - 1)
                m_pairPending = pair;
        }

        PushLine(line, length);
        if (lineCounts)
            ++result.newLines;
        lineCounts = true;

        if (stop == Stop::EndOfText || !in.More())
            break;
        if (stop == Stop::Width && settings.indentWrapped) {
            line[0] = line[1] = ' ';
            length = 2;
            column = 2;
        } else {
            length = 0;
            column = 0;
        }
    }

    m_newestComplete = stop == Stop::LineEnd;
    return result;
}
