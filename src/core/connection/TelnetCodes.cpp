/*
 * Turns the bytes of one telnet command into words for the negotiation diagnostics. Describe names
 * the command and option from CommandName and OptionName, or writes the byte's number when there
 * is no name. For SB it strips a trailing IAC SE, undoes doubled IACs, and lets AppendPayload
 * render the payload. The text of a subnegotiation always ends in "IAC SE", whether or not the
 * bytes did.
 */
#include "connection/TelnetCodes.h"

#include <cstdio>

namespace Telnet {
namespace {

// Null means no name, and the caller then writes the byte's number.
const char* CommandName(unsigned char c) {
    switch (c) {
    case IAC: return "IAC";
    case DONT: return "DONT";
    case DO: return "DO";
    case WONT: return "WONT";
    case WILL: return "WILL";
    case SB: return "SB";
    case GA: return "GA";
    case 248: return "EL";
    case 247: return "EC";
    case 246: return "AYT";
    case 245: return "AO";
    case 244: return "IP";
    case 243: return "BRK";
    case 242: return "DM";
    case NOP: return "NOP";
    case SE: return "SE";
    case EOR: return "EOR";
    default: return nullptr;
    }
}

const char* OptionName(unsigned char o) {
    switch (o) {
    case 0: return "BINARY";
    case Option::Echo: return "ECHO";
    case Option::Sga: return "SGA";
    case 5: return "STATUS";
    case 6: return "TIMING-MARK";
    case Option::TerminalType: return "TTYPE";
    case Option::EndOfRecord: return "EOR";
    case Option::Naws: return "NAWS";
    case 32: return "TSPEED";
    case 33: return "LFLOW";
    case 34: return "LINEMODE";
    case 36: return "ENVIRON";
    case 39: return "NEW-ENVIRON";
    case Option::Charset: return "CHARSET";
    case 69: return "MSDP";
    case 70: return "MSSP";
    case 85: return "MCCP1";
    case Option::Mccp2: return "MCCP2";
    case 90: return "MSP";
    case 91: return "MXP";
    case 93: return "ZMP";
    case 201: return "GMCP";
    default: return nullptr;
    }
}

// Eight bytes hold the longest value, "255", with its terminating NUL.
void AppendNumber(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(c));
    out += buf;
}

void AppendOption(std::string& out, unsigned char o) {
    if (const char* name = OptionName(o))
        out += name;
    else
        AppendNumber(out, o);
}

// A subnegotiation's payload: its first byte named where the option has
// well-known verbs, then printable runs quoted and other bytes as numbers.
void AppendPayload(std::string& out, unsigned char option, std::string_view payload) {
    constexpr std::size_t kShown = 80;
    std::size_t i = 0;
    // Verbs are named only for TTYPE and CHARSET, and only when the first byte lies within the
    // table. CHARSET's entry 0 is null, so that byte is shown as a number. For example, TTYPE
    // "\0TARN32" gives ' IS "TARN32"'.
    if (!payload.empty() && (option == Option::TerminalType || option == Option::Charset)) {
        static const char* const ttype[] = {"IS", "SEND"};
        static const char* const charset[] = {nullptr, "REQUEST", "ACCEPTED", "REJECTED",
                                              "TTABLE-IS", "TTABLE-REJECTED", "TTABLE-ACK",
                                              "TTABLE-NAK"};
        const auto verb = static_cast<unsigned char>(payload[0]);
        const char* name = nullptr;
        if (option == Option::TerminalType && verb < 2)
            name = ttype[verb];
        if (option == Option::Charset && verb < 8)
            name = charset[verb];
        if (name) {
            out += ' ';
            out += name;
            i = 1;
        }
    }
    bool inText = false;
    // At most 80 payload bytes are shown, a named verb included, and a longer payload ends in "
    // ...".
    for (; i < payload.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(payload[i]);
        // Window sizes are numbers, whatever bytes they happen to be.
        const bool printable = option != Option::Naws && c >= 0x20 && c < 0x7f && c != '"';
        if (printable) {
            if (!inText)
                out += " \"";
            inText = true;
            out += static_cast<char>(c);
            continue;
        }
        if (inText)
            out += '"';
        inText = false;
        out += ' ';
        AppendNumber(out, c);
    }
    if (inText)
        out += '"';
    if (payload.size() > kShown)
        out += " ...";
}

} // namespace

std::string Describe(std::string_view bytes) {
    std::string out = "IAC";
    // A lone IAC is described as just "IAC".
    if (bytes.size() < 2)
        return out;
    const auto command = static_cast<unsigned char>(bytes[1]);
    out += ' ';
    if (const char* name = CommandName(command))
        out += name;
    else
        AppendNumber(out, command);
    if (bytes.size() < 3)
        return out;
    const auto option = static_cast<unsigned char>(bytes[2]);
    out += ' ';
    AppendOption(out, option);
    // Commands other than SB end after their option, as in "IAC WILL ECHO".
    if (command != SB)
        return out;
    // The payload as it travels, with doubled IACs undone.
    std::string payload;
    std::string_view rest = bytes.substr(3);
    // The trailing IAC SE is stripped only when both bytes are there; otherwise the whole rest
    // counts as payload.
    if (rest.size() >= 2 && static_cast<unsigned char>(rest[rest.size() - 2]) == IAC &&
        static_cast<unsigned char>(rest.back()) == SE)
        rest.remove_suffix(2);
    // A doubled IAC becomes one byte: IAC IAC 'x' gives the payload IAC 'x'.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        payload += rest[i];
        if (static_cast<unsigned char>(rest[i]) == IAC && i + 1 < rest.size() &&
            static_cast<unsigned char>(rest[i + 1]) == IAC)
            ++i;
    }
    AppendPayload(out, option, payload);
    out += " IAC SE";
    return out;
}
} // namespace Telnet
