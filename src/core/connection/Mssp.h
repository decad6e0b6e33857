#pragma once

#include "connection/TelnetOptionReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// MSSP (telnet option 70): the server says what it is (NAME, CODEBASE,
// PLAYERS, UPTIME, PORT, TLS ...) as
//     IAC SB MSSP  VAR "name" VAL "value" [VAL "value" ...]  VAR ...  IAC SE
// with VAR = 1 and VAL = 2; a variable may have several values.
namespace Mssp {
inline constexpr unsigned char Option = 70;
inline constexpr unsigned char Var = 1;
inline constexpr unsigned char Val = 2;
// A server may say no more than this; the rest is dropped.
inline constexpr std::size_t kMaxVariables = 512;
inline constexpr std::size_t kMaxValues = 64;
} // namespace Mssp

struct MsspVariable {
    std::string name;
    std::vector<std::string> values;
    bool operator==(const MsspVariable&) const = default;
};

struct MsspParse {
    std::vector<MsspVariable> variables; // in the server's order, names once each
    std::string problem;                 // what was wrong and dropped; empty when nothing
};

// Reads one subnegotiation. Whatever can be read is kept: bytes before the
// first VAR, a VAR without a name, NUL bytes (which the protocol forbids)
// and variables or values past the limits are dropped and named in
// `problem`. A name that comes again, in any case, adds its values to the first.
MsspParse ParseMssp(std::string_view payload);

// The variables of the latest MSSP subnegotiation of one connection.
class MsspReader : public TelnetOptionReader {
public:
    unsigned char Option() const override { return Mssp::Option; }
    Result Read(std::string_view payload) override;

    const std::vector<MsspVariable>& Variables() const { return m_variables; }
    bool HasData() const { return m_received; }
    // The values of a variable, by name without regard to case; null when
    // the server did not name it.
    const MsspVariable* Find(std::string_view name) const;
    // The port of the server's TLS service, from TLS or else SSL: the first
    // value that is a port number (2 to 65535; "1" and "0" say yes or no
    // rather than where) other than `plainPort`.
    std::optional<std::uint16_t> TlsPort(std::uint16_t plainPort) const;

private:
    std::vector<MsspVariable> m_variables;
    bool m_received = false;
};
