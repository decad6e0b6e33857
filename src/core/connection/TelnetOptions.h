#pragma once

#include <array>
#include <cstdint>
#include <functional>

// Option negotiation by the "Q method" of RFC 1143: each option has a state
// on each side, and a request is answered only when it changes that state,
// so two ends that disagree can never send each other WILL/DONT forever.
// The one exception is the refusal: in state NO every request to turn an
// option on is answered with "no", as often as it comes, because a server
// that asks again (after a restart of its own, say) waits for the answer.
//
// "Us" is what the client does (the server asks with DO/DONT, we answer
// WILL/WONT); "him" is what the server does (WILL/WONT from it, DO/DONT
// from us).
class TelnetOptions {
public:
    enum class State : std::uint8_t { No, Yes, WantNo, WantYes };
    enum class Side : std::uint8_t { Us, Him };

    // Which options this end agrees to, asked when the other end offers or
    // asks; and where each answer goes (the command byte and the option).
    struct Policy {
        std::function<bool(Side, unsigned char option)> accepts;
        std::function<void(unsigned char command, unsigned char option)> send;
    };

    explicit TelnetOptions(Policy policy) : m_policy(std::move(policy)) {}

    // A WILL, WONT, DO or DONT received for `option`. Returns true when the
    // option's state on that side changed.
    bool Receive(unsigned char command, unsigned char option);

    // This end asks to turn an option on or off on one side (DO/DONT for
    // him, WILL/WONT for us), queueing the wish behind an answer still
    // awaited.
    void Request(Side side, unsigned char option, bool enable);

    bool Enabled(Side side, unsigned char option) const {
        return slot(side, option).state == State::Yes;
    }
    State StateOf(Side side, unsigned char option) const { return slot(side, option).state; }

private:
    struct Slot {
        State state = State::No;
        bool queued = false; // the opposite wish waits behind the awaited answer
    };

    Slot& slot(Side side, unsigned char option) {
        return (side == Side::Us ? m_us : m_him)[option];
    }
    const Slot& slot(Side side, unsigned char option) const {
        return (side == Side::Us ? m_us : m_him)[option];
    }
    bool receiveOn(Side side, bool enable, unsigned char option);

    Policy m_policy;
    std::array<Slot, 256> m_us{};
    std::array<Slot, 256> m_him{};
};
