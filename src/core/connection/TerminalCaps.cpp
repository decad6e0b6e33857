#include "connection/TerminalCaps.h"

#include "base/AppSettings.h"

TerminalCaps TerminalCapsFor(const AppSettings& settings) {
    TerminalCaps caps;
    const CharacterSet charset = settings.m_characterSet;
    caps.utf8 = charset == CharacterSet::Automatic || charset == CharacterSet::Utf8;
    // The 7-bit reading keeps the original escape grammar, which cannot
    // read the longer colour forms; every other set paints them.
    caps.colours256 = charset != CharacterSet::SevenBit;
    caps.trueColour = charset != CharacterSet::SevenBit;
    caps.screenReader = settings.m_screenReader != 0;
    return caps;
}
