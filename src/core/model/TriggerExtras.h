#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CTrigger;

// How a trigger's pattern is read: the word pattern with wildcards that the
// world list file has always held, or a regular expression.
enum class TriggerMatchKind : std::uint8_t { Words, RegularExpression };

// A colour a rule gives to text: none, one of the sixteen palette colours,
// or any 24-bit colour.
struct RuleColour {
    enum class Kind : std::uint8_t { None, Palette, Rgb };
    Kind kind = Kind::None;
    std::uint32_t value = 0; // palette index 0-15, or 0xRRGGBB
    bool operator==(const RuleColour&) const = default;
};

// What a trigger does beyond its pattern, answer and sound. The world list
// file has no room for any of it, so it lives in the settings file beside
// the world list; a trigger without an entry there has these defaults and
// behaves exactly as a word trigger always has.
struct TriggerExtras {
    TriggerMatchKind kind = TriggerMatchKind::Words;
    bool caseSensitive = false; // regular expressions only
    // The line is not shown (nor spoken).
    bool gag = false;
    // Colours for the matched text, or for the whole line.
    RuleColour highlightForeground;
    RuleColour highlightBackground;
    bool highlightWholeLine = false;
    // The matched text is shown as this text (%1..%9, %{name} filled in).
    bool substitute = false;
    std::string substitution;
    // No later trigger of the set is tried on this line.
    bool stop = false;
    // A variable of the world set from the match (value with %1.., %{name}).
    std::string setVariable;
    std::string variableValue;

    bool operator==(const TriggerExtras&) const = default;
    bool IsDefault() const { return *this == TriggerExtras{}; }
    bool Highlights() const {
        return highlightForeground.kind != RuleColour::Kind::None ||
               highlightBackground.kind != RuleColour::Kind::None;
    }
};

// Where one trigger matched one line: byte offsets into the line's text as
// shown (escapes removed), with the substitution and variable value already
// filled in from the match.
struct TriggerLineMatch {
    const CTrigger* trigger = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string substitution;
    std::string variableValue;
};
