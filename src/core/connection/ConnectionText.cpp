/*
 * Builds the status lines a connection writes, decides whether a host text is used as an address
 * without a look-up, and gives the wait before each reconnect attempt. The status lines go through
 * a printf-style helper that sizes its buffer first and then formats.
 */
#include "connection/ConnectionText.h"

#include "connection/SocketErrors.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The formats are fixed texts of the program; host names reach them only as
// arguments.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // With a null buffer, vsnprintf only returns the length it needs; that call uses up `args`, so
    // the copy `again` feeds the real call.
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A length of zero or a negative error result leaves the string empty.
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, again);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

} // namespace

namespace StatusLine {
std::string Lookup(const std::string& host) {
    // In a format "%%" prints one percent sign, so the six give the three that start every status
    // line.
    return Format("%%%%%% Performing Asynch DNS lookup on %s\n", host.c_str());
}
std::string ConnectingNumeric(const std::string& host, int port) {
    return Format("%%%%%% Connecting to %s on port %d.\n", host.c_str(), port);
}
std::string LookupFailed(int code, const std::string& host) {
    return Format("%%%%%% Error %d - %s -in DNS lookup of %s.\n", code, ErrorText(code),
                  host.c_str());
}
std::string ConnectingResolved(const std::string& address, int port) {
    return Format("%%%%%% Connecting to %s on port %d\n", address.c_str(), port);
}
std::string ConnectFailed(int code) {
    return Format("%%%%%% Error Connecting: %s\n", ErrorText(code));
}
std::string Retrying(const std::string& host, int port) {
    return Format("%%%%%% Retrying connection to %s on port %d.\n", host.c_str(), port);
}
std::string Connected(const std::string& host, int port) {
    return Format("%%%%%% Connected to %s on port %d.\n", host.c_str(), port);
}
std::string Closed() { return Format("%%%%%% Disconnected from server.\n"); }
std::string UnknownVariable(const std::string& name) {
    // No format is used here, so the three percent signs stand as typed, and percent signs in a
    // name are never read as conversions.
    return "%%% The variable " + name + " has no value: @{v." + name + "} was sent as nothing.\n";
}
} // namespace StatusLine

bool IsNumericHost(const std::string& host) {
    std::size_t i = 0;
    while (i < host.size() && std::isspace(static_cast<unsigned char>(host[i])))
        ++i;
    if (i < host.size() && (host[i] == '+' || host[i] == '-'))
        ++i;
    // Any non-zero digit makes the value non-zero; overflow cannot turn it
    // back to zero in the reading atoi stands for.
    for (; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
        if (host[i] != '0')
            return true;
    }
    return false;
}

std::chrono::milliseconds RetryDelay(int failedAttempts) {
    using namespace std::chrono_literals;
    // Zero and negative counts also wait one second.
    if (failedAttempts <= 1)
        return 1s;
    if (failedAttempts >= 7)
        return 60s;
    // Three failed attempts give 1000 << 2, which is 4000 ms; six give 32000 ms, and seven or more
    // are capped at 60 s above.
    return std::chrono::milliseconds(1000LL << (failedAttempts - 1)); // 2, 4, ... 32 s
}
