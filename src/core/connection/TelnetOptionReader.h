#pragma once

#include <string>
#include <string_view>
#include <vector>

// What an option's subnegotiations mean lives beside the telnet layer, one
// small reader per option: the layer agrees to the option when the server
// offers it (WILL), unescapes each subnegotiation and hands it here, and
// tells the world window when the reader has news (TelnetEvent::OptionData).
class TelnetOptionReader {
public:
    struct Result {
        bool changed = false; // the reader holds something new
        std::string problem;  // a fault of the server's data, in words; empty when none
        // Subnegotiations to send back (payloads, unescaped), in order.
        std::vector<std::string> replies;
        // What changed, for the world window (a GMCP message's name); may be
        // empty.
        std::string topic;
    };

    virtual ~TelnetOptionReader() = default;
    virtual unsigned char Option() const = 0;
    // One subnegotiation of the option, without IAC SB, the option byte and
    // IAC SE, with doubled IACs made single.
    virtual Result Read(std::string_view payload) = 0;
    // The option was agreed: the subnegotiations the client sends first
    // (payloads, unescaped).
    virtual std::vector<std::string> Started() { return {}; }
    // The option was turned off again.
    virtual void Stopped() {}
};
