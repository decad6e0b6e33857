/*
 * Turns colour indices and ESC '[' ... 'm' sequences into Colour values, drawing on a fixed
 * 16-entry table, the xterm 256-colour palette and the user's own colours. ColourState::Apply
 * splits a sequence into numbers and hands each to ApplyParameter, or, for 38 and 48, to
 * ApplyExtendedColour, which reads the following numbers. Every lookup of an index from 0 to 15
 * goes through UserColours::ColourFor, so the user's colours take the place of matching table
 * entries. The ColourState fields keep their values between calls.
 */
#include "display/Colours.h"

#include "display/Escape.h"

const std::array<Colour, 16> kColourTable = {
    MakeColour(0, 0, 0),       MakeColour(128, 0, 0),     MakeColour(0, 128, 0),
    MakeColour(128, 128, 0),   MakeColour(0, 0, 128),     MakeColour(128, 0, 128),
    MakeColour(0, 128, 128),   MakeColour(192, 192, 192), MakeColour(128, 128, 128),
    MakeColour(255, 0, 0),     MakeColour(0, 255, 0),     MakeColour(255, 255, 0),
    MakeColour(0, 0, 255),     MakeColour(255, 0, 255),   MakeColour(0, 255, 255),
    MakeColour(255, 255, 255),
};

namespace {

// Linear search that returns the first equal entry, or -1 when the colour is not in the table; for
// example, white (255,255,255) gives 15.
int TableIndexOf(Colour c) {
    for (int i = 0; i < static_cast<int>(kColourTable.size()); ++i)
        if (kColourTable[i] == c)
            return i;
    return -1;
}

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

} // namespace

// Example: index 196 gives n=180, so red is level 180/36=5 (255), green is level 180/6%6=0 (0) and
// blue is level 180%6=0 (0), which is pure red. The grey ramp runs from 8 at index 232 to 238 at
// index 255.
Colour XtermColour(int index) {
    if (index >= 16 && index <= 231) {
        const int n = index - 16;
        return MakeColour(kCubeLevels[n / 36], kCubeLevels[n / 6 % 6], kCubeLevels[n % 6]);
    }
    if (index >= 232 && index <= 255) {
        const int grey = 8 + 10 * (index - 232);
        return MakeColour(grey, grey, grey);
    }
    // Any index below 0 or above 255 gives black.
    return index >= 0 && index < 16 ? kColourTable[static_cast<std::size_t>(index)] : kBlack;
}

Colour ColourState::PaletteColour(int n, const UserColours& colours) const {
    // The numbers come from decimal digits only, so n is never negative, and ApplyExtendedColour
    // rejects values above 255 before calling here.
    return n < 16 ? colours.ColourFor(n) : XtermColour(n);
}

std::size_t ColourState::ApplyExtendedColour(bool foreground, const int* rest, std::size_t count,
                                             const UserColours& colours) {
    Colour colour;
    std::size_t used;
    // The 38;5;n form, which selects a palette entry.
    if (count >= 2 && rest[0] == 5) {
        // An out-of-range entry still uses up both parameters but leaves the colour unchanged.
        if (rest[1] > 255)
            return 2;
        colour = PaletteColour(rest[1], colours);
        used = 2;
    } else if (count >= 4 && rest[0] == 2) {
        if (rest[1] > 255 || rest[2] > 255 || rest[3] > 255)
            return 4;
        colour = MakeColour(rest[1], rest[2], rest[3]);
        used = 4;
    } else {
        return count; // a malformed form: the rest of the sequence cannot be read
    }
    // Only a foreground colour sets direct, so a later bold does not brighten it.
    if (foreground) {
        text = colour;
        direct = true;
    } else {
        background = colour;
    }
    return used;
}

UserColours::UserColours(Colour foreground, Colour background)
    : m_foreground(foreground), m_background(background),
      m_foregroundIndex(TableIndexOf(foreground)), m_backgroundIndex(TableIndexOf(background)) {}

// Indices 0 and 7 are tested first, so they always give the user's colours even when those colours
// also equal other table entries.
Colour UserColours::ColourFor(int index) const {
    if (index == 0)
        return m_background;
    if (index == 7)
        return m_foreground;
    // Example: a white foreground (15) on a black background (0) makes index 15 paint as light
    // grey.
    if (index == m_foregroundIndex)
        return m_backgroundIndex == 0 ? kLightGrey : kBlack;
    if (index == m_backgroundIndex)
        return m_foregroundIndex == 7 ? kBlack : kLightGrey;
    // An index outside 0-15 falls back to the user's foreground.
    if (index < 0 || index >= static_cast<int>(kColourTable.size()))
        return m_foreground;
    return kColourTable[index];
}

void ColourState::Reset(const UserColours& colours) {
    index = 0;
    bold = false;
    direct = false;
    underline = false;
    reverse = false;
    text = colours.Foreground();
    background = colours.Background();
}

void ColourState::ApplyParameter(int parameter, const UserColours& colours) {
    if (parameter == 0) {
        Reset(colours);
    } else if (parameter == 1) {
        bold = true;
        // Bold moves the current 30-37 colour to its bright half (index + 8), unless the colour
        // was given directly.
        if (!direct)
            text = colours.ColourFor(index + 8);
    } else if (parameter >= 30 && parameter <= 37) {
        index = parameter - 30;
        direct = false;
        text = colours.ColourFor(index + (bold ? 8 : 0));
    } else if (parameter >= 40 && parameter <= 47) {
        background = colours.ColourFor(parameter - 40);
    } else if (!full) {
        return;
    } else if (parameter == 22) {
        bold = false;
        if (!direct)
            text = colours.ColourFor(index);
    } else if (parameter == 39) {
        text = colours.Foreground();
        direct = true;
    } else if (parameter == 49) {
        background = colours.Background();
    } else if (parameter == 4 || parameter == 24) {
        underline = parameter == 4;
    } else if (parameter == 7 || parameter == 27) {
        reverse = parameter == 7;
    } else if (parameter >= 90 && parameter <= 97) {
        text = colours.ColourFor(parameter - 90 + 8);
        direct = true;
    } else if (parameter >= 100 && parameter <= 107) {
        background = colours.ColourFor(parameter - 100 + 8);
    }
}

void ColourState::Apply(std::string_view sequence, const UserColours& colours) {
    if (sequence.size() < 3 || sequence[0] != kEsc || sequence[1] != '[' || sequence.back() != 'm')
        return;
    std::string_view params = sequence.substr(2, sequence.size() - 3);
    if (!full) {
        // An empty parameter counts as 0, so ESC [ ; 3 1 m resets and then selects red. A ':' is
        // skipped here, which joins the digits on either side of it.
        int value = 0;
        for (char c : params) {
            if (c == ';') {
                ApplyParameter(value, colours);
                value = 0;
            } else if (c >= '0' && c <= '9') {
                // Saturate: a long number is just some parameter that is ignored.
                value = value > 100000 ? value : value * 10 + (c - '0');
            }
        }
        ApplyParameter(value, colours);
        return;
    }
    // The full grammar reads the parameters first: 38 and 48 take the ones
    // after them. ':' separates like ';' (38:2:r:g:b).
    constexpr std::size_t kMaxParameters = 32;
    // From the 33rd parameter on, values are dropped.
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
    if (count < kMaxParameters)
        values[count++] = value;
    // The count returned by ApplyExtendedColour, plus the loop's own ++i, steps past the numbers a
    // 38 or 48 used; in 38;2;10;20;30;1, the 1 that follows is applied as bold.
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] == 38 || values[i] == 48)
            i += ApplyExtendedColour(values[i] == 38, values + i + 1, count - i - 1, colours);
        else
            ApplyParameter(values[i], colours);
    }
}
