#include "connection/TelnetOptions.h"

#include "connection/TelnetCodes.h"

using namespace Telnet;

bool TelnetOptions::Receive(unsigned char command, unsigned char option) {
    switch (command) {
    case WILL: return receiveOn(Side::Him, true, option);
    case WONT: return receiveOn(Side::Him, false, option);
    case DO: return receiveOn(Side::Us, true, option);
    case DONT: return receiveOn(Side::Us, false, option);
    default: return false;
    }
}

bool TelnetOptions::receiveOn(Side side, bool enable, unsigned char option) {
    Slot& s = slot(side, option);
    const unsigned char yes = side == Side::Him ? DO : WILL;
    const unsigned char no = side == Side::Him ? DONT : WONT;
    const State before = s.state;
    if (enable) {
        switch (s.state) {
        case State::No:
            if (m_policy.accepts(side, option)) {
                s.state = State::Yes;
                m_policy.send(yes, option);
            } else {
                // A refusal changes no state, and each request gets its
                // own. A server that floods requests is held back by the
                // bound on what waits to be sent, not by our silence.
                m_policy.send(no, option);
            }
            break;
        case State::Yes: break;
        case State::WantNo:
            // Our "no" was answered with "yes": an error of the other end
            // when nothing was queued; the queued wish for "yes" is met.
            s.state = s.queued ? State::Yes : State::No;
            s.queued = false;
            break;
        case State::WantYes:
            if (s.queued) {
                s.state = State::WantNo;
                s.queued = false;
                m_policy.send(no, option);
            } else {
                s.state = State::Yes;
            }
            break;
        }
    } else {
        switch (s.state) {
        case State::No: break;
        case State::Yes:
            s.state = State::No;
            m_policy.send(no, option);
            break;
        case State::WantNo:
            if (s.queued) {
                s.state = State::WantYes;
                s.queued = false;
                m_policy.send(yes, option);
            } else {
                s.state = State::No;
            }
            break;
        case State::WantYes:
            s.state = State::No;
            s.queued = false;
            break;
        }
    }
    return s.state != before;
}

void TelnetOptions::Request(Side side, unsigned char option, bool enable) {
    Slot& s = slot(side, option);
    const unsigned char yes = side == Side::Him ? DO : WILL;
    const unsigned char no = side == Side::Him ? DONT : WONT;
    switch (s.state) {
    case State::No:
        if (enable) {
            s.state = State::WantYes;
            m_policy.send(yes, option);
        }
        break;
    case State::Yes:
        if (!enable) {
            s.state = State::WantNo;
            m_policy.send(no, option);
        }
        break;
    case State::WantNo: s.queued = enable; break;
    case State::WantYes: s.queued = !enable; break;
    }
}
