#pragma once

#include "display/Escape.h"

#include <string>
#include <string_view>

// The server's colour settings as its colour sequences left them, kept as
// the parameters that chose them rather than as colours, so that they can
// be given back to the store word for word after the client has painted
// something of its own (a highlight, a substituted text). It reads the
// sequences exactly as ColourState does, for the same grammar, so that the
// sequence Restore gives leaves a ColourState where the server's own
// sequences would have left it, whatever the user's colours.
class SgrState {
public:
    SgrState() = default;
    explicit SgrState(bool full) : m_full(full) {}

    // Whether the full grammar's parameters apply (every set but 7-bit).
    bool Full() const { return m_full; }

    // Follows the colour sequences of a text shown as it stands: those the
    // store keeps (final 'm'; in the full grammar only pure colour
    // sequences).
    void Feed(std::string_view text);
    // Applies one colour sequence, ESC '[' ... 'm', taken whole.
    void Apply(std::string_view sequence);

    // One colour sequence that sets every colour setting to this state,
    // starting from a reset.
    std::string Restore() const;

    // For a highlight in the original grammar, which has only the eight
    // colours and bold: the parameters of the text colour and background
    // in force (empty when the user's own).
    std::string TextParameters() const;
    std::string BackgroundParameters() const { return m_background; }
    bool Bold() const { return m_bold; }

    bool operator==(const SgrState&) const = default;

private:
    enum class Text { Default, Index, Direct };
    void ApplyParameter(int parameter);
    std::size_t ApplyExtended(bool foreground, const int* rest, std::size_t count);

    bool m_full = false;
    Text m_text = Text::Default;
    int m_index = 0;
    bool m_bold = false;
    std::string m_direct;     // the parameters of a direct text colour
    std::string m_background; // the parameters of the background; empty: the user's
    bool m_underline = false;
    bool m_reverse = false;
};
