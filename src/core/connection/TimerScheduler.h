#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class CTimerArray;

// Where the scheduler reads the time: the steady clock in the program, a
// clock the test moves by hand in the tests.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual std::chrono::milliseconds Now() const = 0;
};

class SteadyTimerClock : public TimerClock {
public:
    std::chrono::milliseconds Now() const override;
};

// When a world's timers are due and what they send. It only keeps time: the
// window asks how long until the next one is due, sets one timer for that,
// and sends what TakeDue returns through its outgoing pipeline.
//
// Timers run only while the world is connected and not paused. Connecting
// starts each enabled timer an interval from then; a timer that runs once
// sends once per connection. Pausing keeps what is left of each interval,
// so resuming does not send early or all at once; disconnecting forgets it.
class TimerScheduler {
public:
    explicit TimerScheduler(const TimerClock& clock) : m_clock(clock) {}

    // The timers to run, copied: a set edited later changes nothing until it
    // is handed over again. Timers that were running and are unchanged (name,
    // interval, once or repeating) keep their time; the others start afresh.
    // Null for none.
    void SetTimers(const CTimerArray* set);
    void SetConnected(bool connected);
    void SetPaused(bool paused);
    bool Connected() const { return m_connected; }
    bool Paused() const { return m_paused; }

    // How long until a timer is due (zero when one is due already); nothing
    // when no timer will be due while things stay as they are.
    std::optional<std::chrono::milliseconds> UntilNextDue() const;
    // The commands of every timer that is due, in the order they fell due
    // (then in set order), each timer at most once: a repeating timer that
    // fell behind (a busy or suspended program) sends once and goes on an
    // interval from now, instead of sending every interval it missed.
    std::vector<std::string> TakeDue();
    // The same, with the name of the timer each came from.
    struct Due {
        std::string timer;
        std::string commands;
    };
    std::vector<Due> TakeDueTimers();

private:
    struct Entry {
        std::string name;
        int tenths = 0;
        bool repeat = true;
        std::string commands;
        // Relative to the clock while running; the time left while paused.
        std::chrono::milliseconds due{0};
        bool scheduled = false; // false once a single timer has sent
    };

    bool running() const { return m_connected && !m_paused; }
    static std::chrono::milliseconds intervalOf(const Entry& e) {
        return std::chrono::milliseconds(static_cast<long long>(e.tenths) * 100);
    }
    void startAll(std::chrono::milliseconds now);

    const TimerClock& m_clock;
    std::vector<Entry> m_entries;
    bool m_connected = false;
    bool m_paused = false;
};
