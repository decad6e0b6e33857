#include "connection/LineShaper.h"

#include "display/Escape.h"
#include "display/LineShape.h"
#include "model/Trigger.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

EscapeGrammar GrammarOf(bool full) {
    return full ? EscapeGrammar::Full : EscapeGrammar::Original;
}

// The text as it reads on a row of the store: no escape sequences, no
// control characters, and in 7-bit no bytes from 0x80 up.
std::string Visible(std::string_view text, bool full) {
    std::string plain = StripEscapes(text, 0, std::string::npos, GrammarOf(full));
    plain.erase(std::remove_if(plain.begin(), plain.end(),
                               [full](char c) {
                                   const auto u = static_cast<unsigned char>(c);
                                   return u < 0x20 || u == 0x7F || (!full && u >= 0x80);
                               }),
                plain.end());
    return plain;
}

// The text as the triggers read it: no escape sequences, no zero bytes.
std::string TriggerPlain(std::string_view text, bool full) {
    std::string plain = StripEscapes(text, 0, std::string::npos, GrammarOf(full));
    plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
    return plain;
}

// The bytes that end a run of plain text in a block.
constexpr std::array<bool, 256> kSpecialBytes = [] {
    std::array<bool, 256> special{};
    special[0] = special['\r'] = special['\n'] = special[0x1b] = true;
    return special;
}();

} // namespace

void LineShaper::StartLine(const SgrState& colours) {
    m_line = OpenLine{};
    m_line.start = colours;
}

void LineShaper::EndLine() { StartLine(m_colours); }

void LineShaper::Pass(std::string_view block, bool full) {
    if (m_colours.Full() != full) {
        m_colours = SgrState(full);
        StartLine(m_colours);
    }
    // A line end byte is never part of an escape sequence.
    const std::size_t lineEnd = block.find_last_of("\r\n");
    std::string_view tail = block;
    if (lineEnd != std::string_view::npos) {
        m_colours.Feed(block.substr(0, lineEnd + 1));
        StartLine(m_colours);
        tail = block.substr(lineEnd + 1);
    }
    m_colours.Feed(tail);
    if (m_line.lost)
        return;
    m_line.raw += tail;
    m_line.plain += TriggerPlain(tail, full);
    m_line.shown += tail;
    if (m_line.raw.size() > kOpenLineLimit) {
        const SgrState start = m_line.start;
        m_line = OpenLine{};
        m_line.start = start;
        m_line.lost = true;
    }
}

bool LineShaper::RowHoldsLine(const std::string* openRow, bool full) const {
    return openRow && !m_line.lost && Visible(*openRow, full) == Visible(m_line.shown, full);
}

LineShaper::Shaped LineShaper::Shape(std::string_view block, std::string_view triggerText,
                                     std::size_t cut,
                                     const std::vector<TriggerLineMatch>& matches,
                                     const std::string* openRow, bool full, bool logging,
                                     bool logGagged) {
    if (m_colours.Full() != full) {
        m_colours = SgrState(full);
        StartLine(m_colours);
    }
    const EscapeGrammar grammar = GrammarOf(full);

    // The block's lines: content, then the line end (CR LF and LF CR count
    // once, as in the store).
    struct Segment {
        std::size_t rawBegin = 0, rawEnd = 0, rawNext = 0;
        std::size_t plainBegin = 0, plainEnd = 0;
        bool ended = false;
        char lonePartner = 0; // a lone CR or LF ended the block
    };
    std::vector<Segment> segments;
    // Only where lines start and end in the trigger text's counting is
    // needed, not the text itself: the triggers have it.
    std::size_t plain = m_line.plain.size();
    Shaped shaped;

    std::size_t at = 0;
    if (m_dropPartner != 0 && !block.empty() && block.front() == m_dropPartner) {
        ++plain;
        if (logging && logGagged)
            shaped.log += block.front();
        at = 1;
    }
    m_dropPartner = 0;
    Segment current;
    current.rawBegin = at;
    current.plainBegin = plain;
    const char* const bytes = block.data();
    while (at < block.size()) {
        // Most bytes are none of ESC, CR, LF and zero: count them in runs.
        std::size_t run = at;
        while (run < block.size() && !kSpecialBytes[static_cast<unsigned char>(bytes[run])])
            ++run;
        plain += run - at;
        at = run;
        if (at == block.size())
            break;
        const char c = bytes[at];
        if (c == kEsc) {
            const std::size_t n = EscapeLength(block.substr(at), grammar);
            if (n == 1)
                ++plain;
            at += n;
            continue;
        }
        if (c == 0) {
            ++at;
            continue;
        }
        current.rawEnd = at;
        current.plainEnd = plain;
        ++plain;
        ++at;
        const char partner = c == '\r' ? '\n' : '\r';
        if (at < block.size() && bytes[at] == partner) {
            ++plain;
            ++at;
        } else if (at == block.size()) {
            current.lonePartner = partner;
        }
        current.rawNext = at;
        current.ended = true;
        segments.push_back(current);
        current = Segment{};
        current.rawBegin = at;
        current.plainBegin = plain;
    }
    current.rawEnd = current.rawNext = block.size();
    current.plainEnd = plain;
    segments.push_back(current);

    // Line up the trigger text with the line so far and the block: its end
    // is the block's, less a cut-off character. Each line end must then
    // stand where the trigger text has one.
    const std::ptrdiff_t base = static_cast<std::ptrdiff_t>(plain) -
                                static_cast<std::ptrdiff_t>(cut) -
                                static_cast<std::ptrdiff_t>(triggerText.size());
    bool lined = base >= 0 || m_line.lost;
    for (const Segment& seg : segments) {
        const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(seg.plainEnd) - base;
        if (lined && seg.ended && end >= 0)
            lined = end < static_cast<std::ptrdiff_t>(triggerText.size()) &&
                    (triggerText[static_cast<std::size_t>(end)] == '\r' ||
                     triggerText[static_cast<std::size_t>(end)] == '\n');
    }
    if (!lined) {
        // Not the text the triggers read (it cannot happen while blocks are
        // handled in order): show it as sent rather than shape it wrongly.
        Pass(block, full);
        shaped.show.assign(block);
        if (logging)
            shaped.log.assign(block);
        return shaped;
    }

    // The matches that change lines, by where they begin: each line takes
    // those that begin before its end (a word match never crosses a line
    // end), in trigger order.
    std::vector<std::pair<std::ptrdiff_t, std::size_t>> byBegin;
    for (std::size_t k = 0; k < matches.size(); ++k)
        if (matches[k].trigger && ChangesLine(matches[k].trigger->m_extras))
            byBegin.emplace_back(static_cast<std::ptrdiff_t>(matches[k].begin) + base, k);
    std::sort(byBegin.begin(), byBegin.end());
    std::size_t nextMatch = 0;
    std::vector<std::size_t> lineMatchIndices;
    std::vector<const TriggerLineMatch*> lineMatches;
    auto matchesBefore = [&](std::size_t lineEnd) {
        lineMatchIndices.clear();
        while (nextMatch < byBegin.size() &&
               byBegin[nextMatch].first < static_cast<std::ptrdiff_t>(lineEnd))
            lineMatchIndices.push_back(byBegin[nextMatch++].second);
        std::sort(lineMatchIndices.begin(), lineMatchIndices.end());
        lineMatches.clear();
        for (std::size_t k : lineMatchIndices)
            lineMatches.push_back(&matches[k]);
        return lineMatches;
    };

    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& seg = segments[i];
        // The last line also takes a match that ends the text.
        const std::vector<const TriggerLineMatch*> own =
            matchesBefore(i + 1 == segments.size() ? SIZE_MAX : seg.plainEnd);
        const std::string_view content = block.substr(seg.rawBegin, seg.rawEnd - seg.rawBegin);
        const std::string_view lineEnd = block.substr(seg.rawEnd, seg.rawNext - seg.rawEnd);
        const bool continues = i == 0 && (!m_line.raw.empty() || m_line.lost);
        const std::size_t lineFrom = continues ? 0 : seg.plainBegin;
        const LineEffects effects = CollectLineEffects(own, lineFrom, seg.plainEnd, base);
        const SgrState lineStart = continues ? m_line.start : m_colours;
        if (!effects.Any() && !m_pendingColours && seg.ended) {
            // Most lines of a block are left as they are.
            const std::string_view whole = block.substr(seg.rawBegin, seg.rawNext - seg.rawBegin);
            m_colours.Feed(content);
            shaped.show += whole;
            if (logging)
                shaped.log += whole;
            StartLine(m_colours);
            continue;
        }
        const SgrState before = m_colours;
        std::string shown;
        bool replaced = false;
        // A gagged line goes with its line end, unless part of it stays on
        // screen: then the line end keeps the next line off its row.
        bool dropLineEnd = false;
        if (effects.gag) {
            replaced = continues && RowHoldsLine(openRow, full);
            dropLineEnd = !continues || replaced || Visible(m_line.shown, full).empty();
            // The store saw the colours up to where the gagged text starts
            // (the line's start, when its shown part goes).
            const SgrState displayed = replaced ? m_line.start : m_colours;
            m_colours.Feed(content);
            if (!(displayed == m_colours))
                m_pendingColours = true;
            if (dropLineEnd && seg.ended && seg.lonePartner != 0)
                m_dropPartner = seg.lonePartner;
        } else if (continues && effects.Any() && RowHoldsLine(openRow, full)) {
            SgrState colours = m_line.start;
            shown = ShapeLine(m_line.raw + std::string(content), effects, colours);
            m_colours = colours;
            replaced = true;
        } else if (effects.Any()) {
            // Only the new part can still change.
            const LineEffects part =
                continues ? CollectLineEffects(own, seg.plainBegin, seg.plainEnd, base)
                          : effects;
            shown = ShapeLine(content, part, m_colours);
        } else {
            shown.assign(content);
            m_colours.Feed(content);
        }
        if (!dropLineEnd)
            shown += lineEnd;
        // Colours a gagged line changed out of sight go to the store with
        // the next text shown, never on a row of their own.
        if (m_pendingColours && !effects.gag && !shown.empty()) {
            shown.insert(0, (replaced ? m_line.start : before).Restore());
            m_pendingColours = false;
        }
        if (replaced)
            shaped.replaceOpenRow = true;
        if (logging && (!effects.gag || logGagged)) {
            shaped.log += content;
            shaped.log += lineEnd;
        }

        if (seg.ended) {
            StartLine(m_colours);
        } else {
            if (!continues)
                StartLine(lineStart);
            if (!m_line.lost) {
                m_line.raw += content;
                m_line.plain += TriggerPlain(content, full);
                if (replaced)
                    m_line.shown = shown;
                else
                    m_line.shown += shown;
                if (m_line.raw.size() > kOpenLineLimit) {
                    m_line = OpenLine{};
                    m_line.start = lineStart;
                    m_line.lost = true;
                }
            }
        }
        shaped.show += shown;
    }
    return shaped;
}
