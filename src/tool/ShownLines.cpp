#include "ShownLines.h"

#include "Json.h"

#include "display/Colours.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

RuleColour ColourField(const json& trigger, const char* key) {
    if (!trigger.contains(key) || trigger[key].is_null())
        return {};
    const json& value = trigger[key];
    if (value.is_number_integer()) {
        const long long entry = value.get<long long>();
        if (entry < 0 || entry > 15)
            throw JsonError(std::string(key) + " must be a palette entry 0-15 or \"#rrggbb\"");
        return {RuleColour::Kind::Palette, static_cast<std::uint32_t>(entry)};
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        unsigned rgb = 0;
        int used = 0;
        if (text.size() == 7 && text[0] == '#' &&
            std::sscanf(text.c_str() + 1, "%6x%n", &rgb, &used) == 1 && used == 6)
            return {RuleColour::Kind::Rgb, rgb};
    }
    throw JsonError(std::string(key) + " must be a palette entry 0-15 or \"#rrggbb\"");
}

bool FlagField(const json& trigger, const char* key) {
    if (!trigger.contains(key))
        return false;
    if (!trigger[key].is_boolean())
        throw JsonError(std::string(key) + " must be true or false");
    return trigger[key].get<bool>();
}

std::string Hex(Colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
    return text;
}

} // namespace

void ReadLineEffectFields(const json& trigger, TriggerExtras& extras) {
    extras.gag = FlagField(trigger, "gag");
    extras.highlightForeground = ColourField(trigger, "highlightForeground");
    extras.highlightBackground = ColourField(trigger, "highlightBackground");
    extras.highlightWholeLine = FlagField(trigger, "highlightWholeLine");
    if (trigger.contains("substitution")) {
        extras.substitute = true;
        extras.substitution = JsonToBytes(trigger["substitution"], "substitution");
    }
}

json ShownLinesJson(const OutputBuffer& buffer, CharacterSet charset) {
    const UserColours colours(kLightGrey, kBlack);
    ColourState state(colours);
    json lines = json::array();
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        std::string text;
        json spans = json::array();
        LineRuns runs(buffer.Line(i), state, colours, charset);
        for (TextRun run; runs.Next(run);) {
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
