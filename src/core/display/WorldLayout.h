#pragma once

// Where the three parts of a world window go: the output on top, a divider a
// quarter of a line high, and the input line (one line plus two pixels) at
// the bottom.
struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct WorldLayout {
    LayoutRect output, status, input;
};

// W, H: the world window's client size; lineHeight: the output's line
// height. A window too small for the input line gives the output no room
// rather than a negative height. While the divider carries a notice (typed
// text is hidden) it is one line and two pixels high, so the notice can be
// read.
inline WorldLayout LayOutWorldWindow(int width, int height, int lineHeight,
                                     bool notice = false) {
    const int e = height - lineHeight - 2;
    const int b = e - (notice ? lineHeight + 2 : lineHeight / 4);
    auto size = [](int v) { return v < 0 ? 0 : v; };
    WorldLayout l;
    l.output = {0, 0, width, size(b)};
    l.status = {0, b, width, size(e - b)};
    l.input = {0, e, width, size(height - e)};
    return l;
}
