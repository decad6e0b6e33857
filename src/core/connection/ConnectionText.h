#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The status lines a world window writes into its output while connecting,
// word for word, each starting with three percent signs.
namespace StatusLine {
std::string Lookup(const std::string& host);
std::string ConnectingNumeric(const std::string& host, int port);
std::string LookupFailed(int code, const std::string& host);
std::string ConnectingResolved(const std::string& address, int port);
std::string ConnectFailed(int code);
std::string Retrying(const std::string& host, int port);
std::string Connected(const std::string& host, int port);
std::string Closed();
// A command read "@{v.name}" of a variable that has no value.
std::string UnknownVariable(const std::string& name);
} // namespace StatusLine

// A host text that reads as a non-zero number by the rules of atoi (leading
// white space and a sign allowed, digits up to the first other character) is
// connected to as an address without a look-up: "127.0.0.1" reads as 127,
// "0.0.0.1" as 0 and so goes through the look-up.
bool IsNumericHost(const std::string& host);

// How long to wait before the next attempt after a failed connect. A refused
// port would otherwise be hammered without pause for as long as the window
// stays open: the waits grow from one second and level off at a minute.
std::chrono::milliseconds RetryDelay(int failedAttempts);
