#pragma once

#include "base/AppSettings.h"

#include <string>
#include <string_view>

// The client's own status lines ("%%% Connected to ..."). Server text is
// wrapped as the player's wrap settings say, which may cut anywhere; a line
// the client writes itself is always a whole sentence on rows of its own,
// broken only between words, so that it reads as one.

// The text as a finished status line: whatever line end and trailing spaces
// it came with are replaced by one line feed; the words are kept as written.
std::string StatusLineText(std::string_view text);

// The rows a status line takes at a wrap width of `width` columns, each
// ended with a line feed: broken at spaces (the spaces at a break are
// dropped, so no row starts with one), and inside a word only when the word
// alone is wider than a row. Columns are counted as the display counts
// them in `charset`.
std::string WrapStatusLine(std::string_view text, int width, CharacterSet charset);
