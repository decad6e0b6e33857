/*
 * Registers the timer record kinds and converts timer text: a command block is split into lines,
 * and intervals pass between tenths of a second and their decimal text.
 */
#include "model/Timer.h"

const ClassRecord CTimer::classCTimer = {
    "CTimer", 0xFFFF, false, [] { return std::shared_ptr<CObject>(new CTimer); },
    &CSelectable::classCSelectable};
const ClassRecord CTimerArray::classCTimerArray = {
    "CTimerArray", 0xFFFF, false, [] { return std::shared_ptr<CObject>(new CTimerArray); },
    &CSelArray::classCSelArray};

std::vector<std::string> TimerCommandLines(std::string_view commands) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\r\nb" gives {"a","b"}; a trailing newline adds no empty line, so "a\n" gives {"a"}, while
    // "a\n\nb" keeps the empty middle line.
    while (start < commands.size()) {
        std::size_t end = commands.find('\n', start);
        if (end == std::string_view::npos)
            end = commands.size();
        std::string_view line = commands.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    // Empty input still yields one empty line.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

std::string FormatTenths(int tenths) {
    // 25 gives "2.5"; 30 gives "3", with no ".0".
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text;
}

// Only spaces are trimmed; a tab makes the text invalid.
int ParseTenths(std::string_view seconds) {
    while (!seconds.empty() && seconds.front() == ' ')
        seconds.remove_prefix(1);
    while (!seconds.empty() && seconds.back() == ' ')
        seconds.remove_suffix(1);
    long long whole = 0;
    int tenth = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < seconds.size() && seconds[i] >= '0' && seconds[i] <= '9'; ++i) {
        digits = true;
        whole = whole * 10 + (seconds[i] - '0');
        // Checking whole seconds against the tenths limit stops the loop well before the value
        // could overflow.
        if (whole > CTimer::kMaxTenths)
            return -1;
    }
    // Both '.' and ',' mark the tenth: " 2,5 " gives 25, ".5" gives 5 and "2." gives 20.
    if (i < seconds.size() && (seconds[i] == '.' || seconds[i] == ',')) {
        ++i;
        if (i < seconds.size() && seconds[i] >= '0' && seconds[i] <= '9') {
            digits = true;
            tenth = seconds[i++] - '0';
        }
        // "2.50" is still two and a half; "2.55" asks for what cannot be kept.
        while (i < seconds.size() && seconds[i] == '0')
            ++i;
    }
    // Anything left over, such as the second 5 of "2.55" or a letter, gives -1.
    if (!digits || i != seconds.size())
        return -1;
    const long long tenths = whole * 10 + tenth;
    // IsValidInterval decides the accepted range; anything outside it is reported as -1.
    return CTimer::IsValidInterval(static_cast<int>(tenths)) ? static_cast<int>(tenths) : -1;
}
