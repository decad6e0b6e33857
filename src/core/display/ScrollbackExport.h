#pragma once

// The scroll-back of a world window written out as a file: plain text, or
// an HTML page that keeps its colours. Both hold the stored lines oldest
// first, as the window shows them in its character set (UTF-8 outside
// 7-bit), each followed by a line end. Neither touches the log.

#include "display/Colours.h"
#include "display/OutputBuffer.h"
#include "base/AppSettings.h"

#include <string>
#include <string_view>

std::string ScrollbackPlainText(const OutputBuffer& buffer, CharacterSet charset);

// `title` (UTF-8) names the page. The colours start from the user's, as the
// window's do when it is created.
std::string ScrollbackHtml(const OutputBuffer& buffer, CharacterSet charset,
                           const UserColours& colours, std::string_view title);

// Text made safe to stand in HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

// Writes `contents` to `path` through a file beside it, so that a failed
// write leaves any earlier file whole. Returns the message to show on
// failure, empty on success.
std::string WriteWholeFile(const std::string& path, std::string_view contents);
