/*
 * Follows the colour settings that SGR sequences (final 'm') set and writes them back as one
 * sequence. Feed scans a text for ESC, measures each sequence with the grammar m_full selects and
 * passes colour sequences to Apply. Apply splits the parameters and runs each through
 * ApplyParameter, or, in the full grammar, hands 38 and 48 with their sub-parameters to
 * ApplyExtended. Restore rebuilds the state after a reset, using TextParameters for the text
 * colour.
 */
#include "display/SgrState.h"

#include <cstring>

void SgrState::Feed(std::string_view text) {
    const EscapeGrammar grammar = m_full ? EscapeGrammar::Full : EscapeGrammar::Original;
    for (std::size_t at = 0;;) {
        const void* esc = std::memchr(text.data() + at, kEsc, text.size() - at);
        if (!esc)
            return;
        at = static_cast<std::size_t>(static_cast<const char*>(esc) - text.data());
        const std::string_view rest = text.substr(at);
        // A sequence counts only when longer than one byte and ending in 'm'; either way `at` then
        // moves past all n bytes.
        const std::size_t n = EscapeLength(rest, grammar);
        if (n > 1 && rest[n - 1] == 'm' && (!m_full || IsColourSequence(rest.substr(0, n))))
            Apply(rest.substr(0, n));
        at += n;
    }
}

void SgrState::ApplyParameter(int parameter) {
    // Reset keeps the grammar, since m_full goes to the new state.
    if (parameter == 0) {
        *this = SgrState(m_full);
    } else if (parameter == 1) {
        m_bold = true;
        if (m_text != Text::Direct)
            m_text = Text::Index;
    } else if (parameter >= 30 && parameter <= 37) {
        m_index = parameter - 30;
        m_text = Text::Index;
    } else if (parameter >= 40 && parameter <= 47) {
        // Backgrounds are kept as the parameter text: 42 is kept as "42".
        m_background = std::to_string(parameter);
    } else if (!m_full) {
        return;
    } else if (parameter == 22) {
        m_bold = false;
        if (m_text != Text::Direct)
            m_text = Text::Index;
    } else if (parameter == 39 || (parameter >= 90 && parameter <= 97)) {
        // 39 and 90 to 97 are kept as written, e.g. 93 as "93", so Restore gives back the same
        // parameter.
        m_text = Text::Direct;
        m_direct = std::to_string(parameter);
    } else if (parameter == 49) {
        m_background.clear();
    } else if (parameter == 4 || parameter == 24) {
        m_underline = parameter == 4;
    } else if (parameter == 7 || parameter == 27) {
        m_reverse = parameter == 7;
    } else if (parameter >= 100 && parameter <= 107) {
        m_background = std::to_string(parameter);
    }
}

// `rest` starts just after the 38 or 48, and the return value is how many of those following
// parameters were used up. Example: 38;5;208 sets m_direct to "38;5;208" and returns 2.
std::size_t SgrState::ApplyExtended(bool foreground, const int* rest, std::size_t count) {
    std::string chosen;
    std::size_t used;
    if (count >= 2 && rest[0] == 5) {
        // An index above 255 still uses up its two parameters but changes nothing.
        if (rest[1] > 255)
            return 2;
        chosen = "5;" + std::to_string(rest[1]);
        used = 2;
    } else if (count >= 4 && rest[0] == 2) {
        if (rest[1] > 255 || rest[2] > 255 || rest[3] > 255)
            return 4;
        chosen = "2;" + std::to_string(rest[1]) + ";" + std::to_string(rest[2]) + ";" +
                 std::to_string(rest[3]);
        used = 4;
    } else {
        // An unknown or too-short form uses up every parameter left in the sequence.
        return count;
    }
    if (foreground) {
        m_text = Text::Direct;
        m_direct = "38;" + chosen;
    } else {
        m_background = "48;" + chosen;
    }
    return used;
}

void SgrState::Apply(std::string_view sequence) {
    if (sequence.size() < 3 || sequence[0] != kEsc || sequence[1] != '[' || sequence.back() != 'm')
        return;
    // The parameter text between "ESC[" and the final 'm'.
    const std::string_view params = sequence.substr(2, sequence.size() - 3);
    // The original grammar splits only on ';', ignores other bytes, and reads an empty parameter
    // as 0: "ESC[;1m" applies 0 then 1.
    if (!m_full) {
        int value = 0;
        for (char c : params) {
            if (c == ';') {
                ApplyParameter(value);
                value = 0;
            } else if (c >= '0' && c <= '9') {
                // Growth stops once the value passes 100000, so long digit runs cannot overflow;
                // such values match no parameter.
                value = value > 100000 ? value : value * 10 + (c - '0');
            }
        }
        ApplyParameter(value);
        return;
    }
    // The full grammar also splits on ':' and keeps at most 32 parameters; any beyond that are
    // dropped.
    constexpr std::size_t kMaxParameters = 32;
    int values[kMaxParameters];
    std::size_t count = 0;
    int value = 0;
    for (char c : params) {
        if (c == ';' || c == ':') {
            if (count < kMaxParameters)
                values[count++] = value;
            value = 0;
        } else if (c >= '0' && c <= '9') {
            value = value > 100000 ? value : value * 10 + (c - '0');
        }
    }
    // The last parameter has no separator after it, so it is stored here.
    if (count < kMaxParameters)
        values[count++] = value;
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] == 38 || values[i] == 48)
            i += ApplyExtended(values[i] == 38, values + i + 1, count - i - 1);
        else
            ApplyParameter(values[i]);
    }
}

std::string SgrState::TextParameters() const {
    switch (m_text) {
    case Text::Index:
        // Index colour 3 gives "33".
        return "3" + std::to_string(m_index);
    case Text::Direct:
        return m_direct;
    case Text::Default:
        break;
    }
    return {};
}

std::string SgrState::Restore() const {
    // Bold goes before the text colour: after a reset it brightens colour
    // 0, and the text colour that follows sets what it brightens.
    std::string s = "\x1b[0";
    if (m_bold)
        s += ";1";
    if (const std::string text = TextParameters(); !text.empty())
        s += ";" + text;
    if (!m_background.empty())
        s += ";" + m_background;
    if (m_underline)
        s += ";4";
    if (m_reverse)
        s += ";7";
    s += 'm';
    return s;
}
