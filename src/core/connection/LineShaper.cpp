#include "connection/LineShaper.h"

#include "display/Escape.h"
#include "display/LineShape.h"

#include <algorithm>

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
                                     const std::string* openRow, bool full, bool logGagged) {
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
    std::string plain = m_line.plain;
    Shaped shaped;

    std::size_t at = 0;
    if (m_dropPartner != 0 && !block.empty() && block.front() == m_dropPartner) {
        plain += block.front();
        if (logGagged)
            shaped.log += block.front();
        at = 1;
    }
    m_dropPartner = 0;
    Segment current;
    current.rawBegin = at;
    current.plainBegin = plain.size();
    while (at < block.size()) {
        const std::size_t n = EscapeLength(block.substr(at), grammar);
        if (n > 1) {
            at += n;
            continue;
        }
        const char c = block[at];
        if (c == 0) {
            ++at;
            continue;
        }
        if (c != '\r' && c != '\n') {
            plain += c;
            ++at;
            continue;
        }
        current.rawEnd = at;
        current.plainEnd = plain.size();
        plain += c;
        ++at;
        const char partner = c == '\r' ? '\n' : '\r';
        if (at < block.size() && block[at] == partner) {
            plain += partner;
            ++at;
        } else if (at == block.size()) {
            current.lonePartner = partner;
        }
        current.rawNext = at;
        current.ended = true;
        segments.push_back(current);
        current = Segment{};
        current.rawBegin = at;
        current.plainBegin = plain.size();
    }
    current.rawEnd = current.rawNext = block.size();
    current.plainEnd = plain.size();
    segments.push_back(current);

    // Line up the trigger text with the line so far and the block: its end
    // is the block's, less a cut-off character.
    const auto plainSize = static_cast<std::ptrdiff_t>(plain.size());
    const std::ptrdiff_t base =
        plainSize - static_cast<std::ptrdiff_t>(cut) - static_cast<std::ptrdiff_t>(triggerText.size());
    const std::size_t skipText = base < 0 ? static_cast<std::size_t>(-base) : 0;
    const std::size_t from = base < 0 ? 0 : static_cast<std::size_t>(base);
    if (skipText > triggerText.size() ||
        std::string_view(plain).substr(from, triggerText.size() - skipText) !=
            triggerText.substr(skipText)) {
        // Not the text the triggers read (it cannot happen while blocks are
        // handled in order): show it as sent rather than shape it wrongly.
        Pass(block, full);
        shaped.show.assign(block);
        shaped.log.assign(block);
        return shaped;
    }

    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& seg = segments[i];
        const std::string_view content = block.substr(seg.rawBegin, seg.rawEnd - seg.rawBegin);
        const std::string_view lineEnd = block.substr(seg.rawEnd, seg.rawNext - seg.rawEnd);
        const bool continues = i == 0 && (!m_line.raw.empty() || m_line.lost);
        const std::size_t lineFrom = continues ? 0 : seg.plainBegin;
        const LineEffects effects = CollectLineEffects(matches, lineFrom, seg.plainEnd, base);
        const SgrState lineStart = continues ? m_line.start : m_colours;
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
                continues ? CollectLineEffects(matches, seg.plainBegin, seg.plainEnd, base)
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
        if (!effects.gag || logGagged) {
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
                m_line.plain.append(plain, seg.plainBegin, seg.plainEnd - seg.plainBegin);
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
