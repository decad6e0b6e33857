#pragma once

#include <string>
#include <string_view>

// A log holds the server's text with the line ends the server sent, and
// the window's own text (status lines, echo, the end of a prompt's line),
// whose line ends are the program's. So that a log reads the same in every
// viewer, the window's own line ends are written the way the server ends
// its lines.

// The line end the last complete line end of a server's text shows: CR LF,
// LF CR or LF. Empty when the text shows none; a line feed at the very end
// of a text tells nothing, since a carriage return may follow it in the
// next read.
std::string_view ServerLineEnd(std::string_view text);

// The text with each of its line ends (CR LF, LF CR, or a CR or LF alone,
// as the display counts them) written as `lineEnd`.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);
