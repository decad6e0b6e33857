/*
 * Turns the trigger matches on one line into display effects, then rewrites the line's bytes with
 * them. CollectLineEffects clips each match to the line, keeping the gag flag, the first
 * whole-line highlight and spans that overlap none already kept, sorted by start. ShapeLine walks
 * the raw bytes, counting plain characters to find span edges, and updates the server colour state
 * from each colour sequence it reads. It writes substitutions in place of matched text and
 * HighlightSequence output over the server's colours. After a span that painted or moved the
 * colours, it restores them and repaints any whole-line highlight.
 */
#include "display/LineShape.h"

#include "display/Colours.h"
#include "model/Trigger.h"

#include <algorithm>

namespace {

// The palette entry nearest to a 24-bit colour (0xRRGGBB), for the
// original grammar, which knows nothing finer.
int NearestPaletteEntry(std::uint32_t rgb) {
    // Picks the entry with the smallest squared distance over red, green and blue; only a strictly
    // smaller distance replaces the best, so a tie keeps the earlier entry, and -1 marks that
    // nothing has been measured yet.
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < static_cast<int>(kColourTable.size()); ++i) {
        const Colour c = kColourTable[static_cast<std::size_t>(i)];
        const long dr = RedOf(c) - r, dg = GreenOf(c) - g, db = BlueOf(c) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// A palette colour keeps only its low four bits, so a value of 18 gives entry 2.
int PaletteEntry(const RuleColour& colour) {
    return colour.kind == RuleColour::Kind::Palette ? static_cast<int>(colour.value & 15)
                                                    : NearestPaletteEntry(colour.value);
}

// For example, with `which` "38", RGB 0x102030 gives "38;2;16;32;48" and palette value 9 gives
// "38;5;9".
std::string FullColour(const RuleColour& colour, const char* which) {
    if (colour.kind == RuleColour::Kind::Palette)
        return std::string(which) + ";5;" + std::to_string(colour.value & 15);
    return std::string(which) + ";2;" + std::to_string((colour.value >> 16) & 0xFF) + ";" +
           std::to_string((colour.value >> 8) & 0xFF) + ";" + std::to_string(colour.value & 0xFF);
}

// Ranges are half-open, so [0,3) and [3,5) only touch and do not overlap.
bool Overlaps(const ShapeSpan& a, const ShapeSpan& b) {
    return a.begin < b.end && b.begin < a.end;
}

} // namespace

bool ChangesLine(const TriggerExtras& extras) {
    return extras.gag || extras.substitute || extras.Highlights();
}

// Only bytes below 0x20 and 0x7F are dropped; bytes from 0x80 up pass, so multibyte characters
// stay whole.
std::string ShownSubstitution(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F)
            shown += c;
    }
    return shown;
}

LineEffects CollectLineEffects(const std::vector<const TriggerLineMatch*>& matches,
                               std::size_t from, std::size_t to, std::ptrdiff_t shift) {
    LineEffects effects;
    for (const TriggerLineMatch* match : matches) {
        const TriggerLineMatch& m = *match;
        if (!m.trigger || !ChangesLine(m.trigger->m_extras))
            continue;
        // Example: a line at [10,20) and a match at [8,12) with shift 0 become the span [0,2). An
        // empty match at the line's start passes the test below, but one at its end passes only
        // when the line is empty.
        const std::ptrdiff_t mb = static_cast<std::ptrdiff_t>(m.begin) + shift;
        const std::ptrdiff_t me = static_cast<std::ptrdiff_t>(m.end) + shift;
        const auto lineFrom = static_cast<std::ptrdiff_t>(from);
        const auto lineTo = static_cast<std::ptrdiff_t>(to);
        // A word match never crosses a line end; one that only touches the
        // line's end belongs to it when it is empty.
        if (mb >= lineTo || me < lineFrom || (me == lineFrom && mb < me) ||
            (mb == me && mb == lineTo))
            continue;
        const TriggerExtras& x = m.trigger->m_extras;
        if (x.gag)
            effects.gag = true;
        // Only the first whole-line highlight in trigger order is kept; later ones still count
        // towards gag.
        if (x.Highlights() && x.highlightWholeLine && !effects.wholeLine)
            effects.wholeLine = &x;
        const bool spanHighlight = x.Highlights() && !x.highlightWholeLine;
        if (!x.substitute && !spanHighlight)
            continue;
        ShapeSpan span;
        span.begin = static_cast<std::size_t>(std::max(mb, lineFrom) - lineFrom);
        span.end = static_cast<std::size_t>(std::min(me, lineTo) - lineFrom);
        // A match clipped to nothing makes no span, though its gag or whole-line colour above
        // still applies.
        if (span.begin >= span.end)
            continue;
        span.extras = spanHighlight ? &x : nullptr;
        span.substitute = x.substitute;
        span.substitution = ShownSubstitution(m.substitution);
        // Matches arrive in trigger order, so an earlier trigger's span blocks any later one it
        // overlaps; the sort then gives the line order that ShapeLine's single `next` index
        // depends on.
        if (std::none_of(effects.spans.begin(), effects.spans.end(),
                         [&](const ShapeSpan& s) { return Overlaps(s, span); }))
            effects.spans.push_back(std::move(span));
    }
    std::sort(effects.spans.begin(), effects.spans.end(),
              [](const ShapeSpan& a, const ShapeSpan& b) { return a.begin < b.begin; });
    return effects;
}

std::string HighlightSequence(const TriggerExtras& extras, const SgrState& server) {
    const RuleColour& fg = extras.highlightForeground;
    const RuleColour& bg = extras.highlightBackground;
    const bool hasFg = fg.kind != RuleColour::Kind::None;
    const bool hasBg = bg.kind != RuleColour::Kind::None;
    if (!hasFg && !hasBg)
        return {};
    // Example: a palette foreground of 3 with no background gives "\x1b[38;5;3m".
    if (server.Full()) {
        // Direct colours: bold does not brighten them, and what the server
        // set that the highlight does not name stays.
        std::string s = "\x1b[";
        if (hasFg)
            s += FullColour(fg, "38");
        if (hasBg)
            s += std::string(hasFg ? ";" : "") + FullColour(bg, "48");
        return s + "m";
    }
    // Eight colours and bold: the bright half of the palette is bold, so the
    // state is set whole, keeping the server's part the highlight leaves.
    std::string s = "\x1b[0";
    std::string text;
    bool bold;
    if (hasFg) {
        const int entry = PaletteEntry(fg);
        bold = entry >= 8;
        text = "3" + std::to_string(entry & 7);
    } else {
        bold = server.Bold();
        text = server.TextParameters();
    }
    if (bold)
        s += ";1";
    if (!text.empty())
        s += ";" + text;
    if (hasBg)
        s += ";4" + std::to_string(PaletteEntry(bg) & 7);
    else if (!server.BackgroundParameters().empty())
        s += ";" + server.BackgroundParameters();
    return s + "m";
}

std::string ShapeLine(std::string_view raw, const LineEffects& effects, SgrState& server) {
    const EscapeGrammar grammar = server.Full() ? EscapeGrammar::Full : EscapeGrammar::Original;
    std::string out;
    out.reserve(raw.size() + 32);
    // Counts only bytes outside escape sequences and other than zero, matching the span offsets.
    std::size_t plain = 0; // characters as the triggers read them
    std::size_t next = 0;  // the next span
    bool inSpan = false;
    // Snapshot that lets leaveSpan tell whether colour sequences inside the span changed the
    // server's state.
    SgrState atSpanStart = server;

    auto spanHighlight = [&]() -> const TriggerExtras* {
        return inSpan ? effects.spans[next].extras : nullptr;
    };
    auto painting = [&]() -> const TriggerExtras* {
        const TriggerExtras* own = spanHighlight();
        return own ? own : effects.wholeLine;
    };
    auto substituting = [&] { return inSpan && effects.spans[next].substitute; };
    auto leaveSpan = [&] {
        // Restore writes the server's current state, which also carries out colour changes that a
        // substitution swallowed.
        if (spanHighlight() || !(server == atSpanStart)) {
            out += server.Restore();
            if (effects.wholeLine)
                out += HighlightSequence(*effects.wholeLine, server);
        }
        inSpan = false;
        ++next;
    };

    if (effects.wholeLine)
        out += HighlightSequence(*effects.wholeLine, server);
    for (std::size_t at = 0; at < raw.size();) {
        const std::string_view rest = raw.substr(at);
        const std::size_t n = EscapeLength(rest, grammar);
        if (n > 1) {
            const std::string_view sequence = rest.substr(0, n);
            const bool colour =
                sequence.back() == 'm' && (!server.Full() || IsColourSequence(sequence));
            if (colour)
                server.Apply(sequence);
            // Inside a substitution, sequences change the state but are not written.
            if (!substituting()) {
                out += sequence;
                // Repaints the highlight after a server colour sequence so that the server's
                // colour does not replace it.
                if (const TriggerExtras* paint = painting(); colour && paint)
                    out += HighlightSequence(*paint, server);
            }
            at += n;
            continue;
        }
        const char c = raw[at++];
        // Zero bytes are dropped and not counted, as the triggers skip them too.
        if (c == 0)
            continue;
        // The substitution text is written once, at the span's first character; the matched
        // characters themselves are then left out.
        if (!inSpan && next < effects.spans.size() && plain == effects.spans[next].begin) {
            inSpan = true;
            atSpanStart = server;
            if (const TriggerExtras* own = spanHighlight())
                out += HighlightSequence(*own, server);
            if (effects.spans[next].substitute)
                out += effects.spans[next].substitution;
        }
        if (!substituting())
            out += c;
        ++plain;
        if (inSpan && plain == effects.spans[next].end)
            leaveSpan();
    }
    // Closes a span that the line's characters ran out before ending, so the restore still comes.
    if (inSpan)
        leaveSpan();
    // Hands the next line the server's colours without the highlight.
    if (effects.wholeLine)
        out += server.Restore();
    return out;
}
