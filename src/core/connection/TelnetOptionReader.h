#pragma once

#include <string>
#include <string_view>

// What an option's subnegotiations mean lives beside the telnet layer, one
// small reader per option: the layer agrees to the option when the server
// offers it (WILL), unescapes each subnegotiation and hands it here, and
// tells the world window when the reader has news (TelnetEvent::OptionData).
class TelnetOptionReader {
public:
    struct Result {
        bool changed = false; // the reader holds something new
        std::string problem;  // a fault of the server's data, in words; empty when none
    };

    virtual ~TelnetOptionReader() = default;
    virtual unsigned char Option() const = 0;
    // One subnegotiation of the option, without IAC SB, the option byte and
    // IAC SE, with doubled IACs made single.
    virtual Result Read(std::string_view payload) = 0;
};
