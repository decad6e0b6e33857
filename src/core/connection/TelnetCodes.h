#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bytes of the telnet protocol that the client reads and writes.
namespace Telnet {
inline constexpr unsigned char IAC = 255;
inline constexpr unsigned char DONT = 254;
inline constexpr unsigned char DO = 253;
inline constexpr unsigned char WONT = 252;
inline constexpr unsigned char WILL = 251;
inline constexpr unsigned char SB = 250;
inline constexpr unsigned char GA = 249;
inline constexpr unsigned char NOP = 241;
inline constexpr unsigned char SE = 240;
inline constexpr unsigned char EOR = 239;

namespace Option {
inline constexpr unsigned char Echo = 1;
inline constexpr unsigned char Sga = 3;
inline constexpr unsigned char TerminalType = 24;
inline constexpr unsigned char EndOfRecord = 25;
inline constexpr unsigned char Naws = 31;
inline constexpr unsigned char Charset = 42;
inline constexpr unsigned char Mccp2 = 86;
} // namespace Option

// A whole command in words, for the negotiation diagnostics:
// "IAC WILL ECHO", "IAC SB TTYPE IS \"TARN32\" IAC SE". `bytes` is the
// command as it travels, from its IAC on.
std::string Describe(std::string_view bytes);
} // namespace Telnet
