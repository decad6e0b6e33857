#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Colour values are 0x00BBGGRR, as stored in the profile.
using Colour = std::uint32_t;

constexpr Colour MakeColour(int red, int green, int blue) {
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
           static_cast<Colour>(blue) << 16;
}
constexpr int RedOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// The fixed 16-colour table: 0-7 the dark colours, 8-15 the bright ones.
extern const std::array<Colour, 16> kColourTable;

// Entry 16-255 of the xterm palette: the 6x6x6 cube, then the grey ramp.
// (0-15 are the table above, seen through the user's colours.)
Colour XtermColour(int index);

constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr Colour kLightGrey = MakeColour(192, 192, 192);

// The user's text and background colours, and what a colour index paints as
// with them. The table's own black and light grey stand in for the user's
// colours, so that server colours stay readable on any user background.
class UserColours {
public:
    UserColours(Colour foreground, Colour background);

    Colour Foreground() const { return m_foreground; }
    Colour Background() const { return m_background; }

    // Colour for a table index 0-15: 0 is the user's background, 7 the user's
    // foreground; the table entries equal to the user's colours are swapped
    // for light grey or black so that they do not vanish into the background.
    Colour ColourFor(int index) const;

private:
    Colour m_foreground;
    Colour m_background;
    int m_foregroundIndex; // first equal table entry, or -1
    int m_backgroundIndex;
};

// The colour state that colour sequences change while lines are painted. It
// carries over from one line to the next and from one paint to the next; only
// Reset starts it afresh.
struct ColourState {
    int index = 0; // last colour chosen by a 30-37 parameter
    bool bold = false;
    Colour text = kLightGrey;
    Colour background = kBlack;
    // The full grammar's additions: the text colour was given directly (a
    // palette entry past the first 8, 24-bit or the user's own), so bold
    // does not brighten it; underline; reverse video.
    bool direct = false;
    bool underline = false;
    bool reverse = false;
    // Whether the parameters of the full grammar (256 and 24-bit colour,
    // 39/49, 4/24, 7/27, 22, 90-97, 100-107) apply; off, only the original
    // 0, 1, 30-37 and 40-47 do.
    bool full = false;

    ColourState() = default;
    explicit ColourState(const UserColours& colours) { Reset(colours); }

    void Reset(const UserColours& colours);
    // Applies a colour sequence, ESC '[' parameters 'm', taken whole. Its
    // parameters are decimal numbers separated by ';'; an empty one counts
    // as 0. Anything that is not a colour sequence is ignored.
    void Apply(std::string_view sequence, const UserColours& colours);
    void ApplyParameter(int parameter, const UserColours& colours);

    // The colours to paint with: text and background swapped in reverse video.
    Colour PaintText() const { return reverse ? background : text; }
    Colour PaintBackground() const { return reverse ? text : background; }

private:
    // A 38/48 colour: returns how many of the following parameters it used.
    std::size_t ApplyExtendedColour(bool foreground, const int* rest, std::size_t count,
                                    const UserColours& colours);
    Colour PaletteColour(int n, const UserColours& colours) const;
public:

    bool operator==(const ColourState&) const = default;
};
