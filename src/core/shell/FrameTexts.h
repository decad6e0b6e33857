#pragma once

#include <ctime>
#include <string>

// Texts the main frame shows outside the menus.

// One entry of the connected-world list: "*" before the title of a window
// with news the user has not seen (a non-zero activity flag), otherwise a
// space.
std::string WorldBarEntry(int activity, const std::string& title);

// The status bar's date and time panes: strftime "%x" and "%X" in the C
// locale (month/day/two-digit year, 24-hour hours:minutes:seconds),
// whatever locale the desktop has set for the rest of the program.
std::string DatePaneText(std::time_t when);
std::string TimePaneText(std::time_t when);

// The message pane's idle text.
inline constexpr const char* kReadyText = "Ready";
