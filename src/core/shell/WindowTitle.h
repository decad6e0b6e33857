#pragma once

#include <string>

// Titles of world windows, shared by the frames and the connected-world list.

// The world's name while connected, otherwise "Not Connected".
inline std::string WorldTitle(bool connected, const std::string& worldName) {
    return connected ? worldName : std::string("Not Connected");
}

// Windows of the one document are numbered 1, 2, ... in the order they were
// opened once there are several; a lone window has number 0.
inline int WindowNumber(int position, int windowCount) {
    return windowCount > 1 ? position + 1 : 0;
}

// The frame caption: the title, then ":N" when the window has a number.
inline std::string FrameTitle(const std::string& title, int number) {
    return number > 0 ? title + ":" + std::to_string(number) : title;
}
