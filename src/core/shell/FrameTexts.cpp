#include "shell/FrameTexts.h"

#include <clocale>
#include <locale.h>

namespace {

std::string FormatInCLocale(const char* format, std::time_t when) {
    // The toolkit switches the process to the desktop's locale at start-up;
    // the panes keep the standard library's own formats.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    const std::size_t n = cLocale ? strftime_l(text, sizeof text, format, &local, cLocale)
                                  : std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

} // namespace

std::string WorldBarEntry(int activity, const std::string& title) {
    return (activity != 0 ? "*" : " ") + title;
}

std::string DatePaneText(std::time_t when) {
    return FormatInCLocale("%x", when);
}
std::string TimePaneText(std::time_t when) {
    return FormatInCLocale("%X", when);
}
