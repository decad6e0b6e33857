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

int TableIndexOf(Colour c) {
    for (int i = 0; i < static_cast<int>(kColourTable.size()); ++i)
        if (kColourTable[i] == c)
            return i;
    return -1;
}

} // namespace

UserColours::UserColours(Colour foreground, Colour background)
    : m_foreground(foreground), m_background(background),
      m_foregroundIndex(TableIndexOf(foreground)), m_backgroundIndex(TableIndexOf(background)) {}

Colour UserColours::ColourFor(int index) const {
    if (index == 0)
        return m_background;
    if (index == 7)
        return m_foreground;
    if (index == m_foregroundIndex)
        return m_backgroundIndex == 0 ? kLightGrey : kBlack;
    if (index == m_backgroundIndex)
        return m_foregroundIndex == 7 ? kBlack : kLightGrey;
    if (index < 0 || index >= static_cast<int>(kColourTable.size()))
        return m_foreground;
    return kColourTable[index];
}

void ColourState::Reset(const UserColours& colours) {
    index = 0;
    bold = false;
    text = colours.Foreground();
    background = colours.Background();
}

void ColourState::ApplyParameter(int parameter, const UserColours& colours) {
    if (parameter == 0) {
        Reset(colours);
    } else if (parameter == 1) {
        bold = true;
        text = colours.ColourFor(index + 8);
    } else if (parameter >= 30 && parameter <= 37) {
        index = parameter - 30;
        text = colours.ColourFor(index + (bold ? 8 : 0));
    } else if (parameter >= 40 && parameter <= 47) {
        background = colours.ColourFor(parameter - 40);
    }
}

void ColourState::Apply(std::string_view sequence, const UserColours& colours) {
    if (sequence.size() < 3 || sequence[0] != kEsc || sequence[1] != '[' || sequence.back() != 'm')
        return;
    std::string_view params = sequence.substr(2, sequence.size() - 3);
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
}
