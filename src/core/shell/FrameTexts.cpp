#include "shell/FrameTexts.h"

#include <clocale>
#include <locale.h>

namespace {

// The pane's date or time in the standard library's own "C" formats: the
// toolkit switches the process to the desktop's locale at start-up.
std::string FormatInCLocale(bool date, std::time_t when) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::size_t n = 0;
    if (cLocale)
        n = date ? strftime_l(text, sizeof text, "%x", &local, cLocale)
                 : strftime_l(text, sizeof text, "%X", &local, cLocale);
    else
        n = date ? std::strftime(text, sizeof text, "%x", &local)
                 : std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, n);
}

} // namespace

std::string WorldBarEntry(int activity, const std::string& title) {
    return (activity != 0 ? "*" : " ") + title;
}

std::string DatePaneText(std::time_t when) {
    return FormatInCLocale(true, when);
}
std::string TimePaneText(std::time_t when) {
    return FormatInCLocale(false, when);
}
