#pragma once

struct AppSettings;

// What the client tells a telnet server it can do: the MTTS bits of its
// terminal-type answer and whether it takes UTF-8 when the server offers a
// character set. A server adapts its output to these, so they promise only
// what the window really shows.
struct TerminalCaps {
    bool ansi = true;
    bool utf8 = false;
    bool colours256 = false;
    bool trueColour = false;
    bool screenReader = false;

    bool operator==(const TerminalCaps&) const = default;
};

TerminalCaps TerminalCapsFor(const AppSettings& settings);
