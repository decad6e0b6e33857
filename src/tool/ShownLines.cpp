/*
 * Turns the lines an OutputBuffer holds into JSON records of their plain text, plus the stretches
 * not drawn in light grey on black. Lines are read oldest first through LineRuns, with one
 * ColourState created once for all of them. Touching runs in the same colours are joined into one
 * stretch.
 */
#include "ShownLines.h"

#include "Json.h"

#include "display/Colours.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

std::string Hex(Colour c) {
    // Eight bytes hold "#rrggbb" and its terminating NUL.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
    return text;
}

} // namespace

json ShownLinesJson(const OutputBuffer& buffer, CharacterSet charset) {
    const UserColours colours(kLightGrey, kBlack);
    ColourState state(colours);
    json lines = json::array();
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        std::string text;
        json spans = json::array();
        LineRuns runs(buffer.Line(i), state, colours, charset);
        for (TextRun run; runs.Next(run);) {
            // Offsets are byte positions in the 8-bit text before JSON conversion. Runs in the
            // default colours add text but no span.
            const std::size_t from = text.size();
            text += run.text;
            if (run.foreground == colours.Foreground() && run.background == colours.Background())
                continue;
            json span = {{"from", from},
                         {"to", text.size()},
                         {"foreground", Hex(run.foreground)},
                         {"background", Hex(run.background)}};
            // Runs of one colour pair that touch read as one stretch.
            if (!spans.empty() && spans.back()["to"] == from &&
                spans.back()["foreground"] == span["foreground"] &&
                spans.back()["background"] == span["background"])
                spans.back()["to"] = text.size();
            else
                spans.push_back(std::move(span));
        }
        json line = {{"text", BytesToJson(text)}};
        if (!spans.empty())
            line["colours"] = std::move(spans);
        lines.push_back(std::move(line));
    }
    return lines;
}
