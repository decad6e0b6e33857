/*
 * Tests the scheduler that turns a world's timers into due commands, driven by a fake clock.
 * SetTimers gives it the timer set, SetConnected and SetPaused start and stop the countdown,
 * UntilNextDue reports the wait until the next timer, and TakeDue returns the commands that fell
 * due in the order they did. Intervals are counted in tenths of a second. Separate tests check
 * parsing and formatting of intervals and the splitting of a timer's commands into lines.
 */
#include "connection/TimerScheduler.h"
#include "model/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using std::chrono::milliseconds;

namespace {

// A clock whose time moves only when a test changes now; it starts at 1,000,000 ms.
class FakeClock : public TimerClock {
public:
    milliseconds Now() const override { return now; }
    milliseconds now{1'000'000};
};

using Sent = std::vector<std::string>;

// A world's timers: "tick" every 0.5 s, "once" after 1.2 s, "off" disabled.
class TimerSchedulerTest : public ::testing::Test {
protected:
    TimerSchedulerTest() {
        // The second argument is the interval in tenths: 5 is 0.5 s, 12 is 1.2 s.
        set.Add(std::make_unique<CTimer>("tick", 5, true, "tick"));
        set.Add(std::make_unique<CTimer>("once", 12, false, "hello"));
        set.Add(std::make_unique<CTimer>("off", 1, true, "never", false));
        scheduler.SetTimers(&set);
    }
    // Moves the clock on in steps of a tenth, collecting what falls due.
    Sent run(int tenths) {
        Sent sent;
        for (int i = 0; i < tenths; ++i) {
            // Each step moves the clock 100 ms and then takes what is due, so a timer falling due
            // inside a step is collected at the end of that step.
            clock.now += milliseconds(100);
            for (std::string& c : scheduler.TakeDue())
                sent.push_back(std::move(c));
        }
        return sent;
    }

    FakeClock clock;
    CTimerArray set{"Default"};
    TimerScheduler scheduler{clock};
};

} // namespace

TEST_F(TimerSchedulerTest, NothingRunsBeforeTheWorldConnects) {
    // A timer set alone is not enough; without SetConnected(true) there is no deadline and nothing
    // is sent.
    EXPECT_EQ(scheduler.UntilNextDue(), std::nullopt);
    EXPECT_EQ(run(30), Sent{});
}

TEST_F(TimerSchedulerTest, RepeatingAndOnceTimersSendOnTime) {
    scheduler.SetConnected(true);
    EXPECT_EQ(scheduler.UntilNextDue(), milliseconds(500));
    EXPECT_EQ(run(4), Sent{});
    // The fifth step reaches 0.5 s, when "tick" falls due.
    EXPECT_EQ(run(1), Sent{"tick"});
    EXPECT_EQ(scheduler.UntilNextDue(), milliseconds(500));
    // At 1.0 s tick; at 1.2 s the single timer, then never again.
    EXPECT_EQ(run(7), (Sent{"tick", "hello"}));
    // From 1.2 s to 3.2 s, "tick" falls due at 1.5, 2.0, 2.5 and 3.0 s, four times, and "once"
    // never again.
    EXPECT_EQ(run(20), Sent(4, "tick"));
}

TEST_F(TimerSchedulerTest, PauseKeepsWhatIsLeftOfEachInterval) {
    scheduler.SetConnected(true);
    // At 0.3 s, "tick" has 0.2 s left and "once" has 0.9 s left.
    run(3); // 0.2 s left of "tick"
    scheduler.SetPaused(true);
    EXPECT_EQ(scheduler.UntilNextDue(), std::nullopt);
    EXPECT_EQ(run(50), Sent{});
    scheduler.SetPaused(false);
    EXPECT_EQ(scheduler.UntilNextDue(), milliseconds(200));
    EXPECT_EQ(run(1), Sent{});
    EXPECT_EQ(run(1), Sent{"tick"});
    // "once" had 0.9 s left when paused: 0.7 s after the tick above.
    EXPECT_EQ(run(7), (Sent{"tick", "hello"}));
}

TEST_F(TimerSchedulerTest, DisconnectStopsAndReconnectStartsAfresh) {
    scheduler.SetConnected(true);
    // Over 1.2 s: tick at 0.5 and 1.0 s, then "once" at 1.2 s.
    EXPECT_EQ(run(12), (Sent{"tick", "tick", "hello"}));
    scheduler.SetConnected(false);
    EXPECT_EQ(scheduler.UntilNextDue(), std::nullopt);
    EXPECT_EQ(run(50), Sent{});
    // A new connection: full intervals again, and the single timer once more.
    scheduler.SetConnected(true);
    // After reconnecting, each timer again waits its full interval from the moment of connection.
    EXPECT_EQ(run(4), Sent{});
    EXPECT_EQ(run(8), (Sent{"tick", "tick", "hello"}));
    // Paused while disconnected, and connected again: still paused.
    scheduler.SetPaused(true);
    scheduler.SetConnected(false);
    scheduler.SetConnected(true);
    EXPECT_EQ(run(30), Sent{});
    scheduler.SetPaused(false);
    EXPECT_EQ(run(5), Sent{"tick"});
}

TEST_F(TimerSchedulerTest, ALateProgramSendsOnceNotEveryMissedInterval) {
    scheduler.SetConnected(true);
    // Ten seconds pass without a TakeDue; each due timer is returned only once, and "tick" then
    // waits a full 0.5 s from now.
    clock.now += milliseconds(10'000);
    EXPECT_EQ(scheduler.UntilNextDue(), milliseconds(0));
    EXPECT_EQ(scheduler.TakeDue(), (Sent{"tick", "hello"}));
    EXPECT_EQ(scheduler.UntilNextDue(), milliseconds(500));
}

TEST_F(TimerSchedulerTest, TimersDueTogetherGoInTheOrderTheyFellDue) {
    CTimerArray two{"Two"};
    two.Add(std::make_unique<CTimer>("slow", 3, true, "slow"));
    two.Add(std::make_unique<CTimer>("fast", 2, true, "fast"));
    scheduler.SetTimers(&two);
    scheduler.SetConnected(true);
    // At 0.3 s, "fast" fell due at 0.2 s and "slow" at 0.3 s, so "fast" comes first even though
    // "slow" was added first.
    clock.now += milliseconds(300);
    EXPECT_EQ(scheduler.TakeDue(), (Sent{"fast", "slow"}));
}

TEST_F(TimerSchedulerTest, EditingTheSetKeepsTheTimeOfUnchangedTimers) {
    scheduler.SetConnected(true);
    run(3);
    CTimerArray edited{"Default"};
    edited.Add(std::make_unique<CTimer>("tick", 5, true, "tock"));  // same timing
    // The new interval of 3 tenths starts at the edit, so "hello" falls due 0.3 s later, one step
    // after "tock".
    edited.Add(std::make_unique<CTimer>("once", 3, false, "hello")); // new interval
    scheduler.SetTimers(&edited);
    // "tick" keeps its 0.2 s and sends its new command; "once" starts afresh.
    EXPECT_EQ(run(2), Sent{"tock"});
    EXPECT_EQ(run(1), Sent{"hello"});
    // With no set at all, there is no deadline and nothing falls due.
    scheduler.SetTimers(nullptr);
    EXPECT_EQ(scheduler.UntilNextDue(), std::nullopt);
    EXPECT_EQ(run(20), Sent{});
}

TEST(TimerIntervals, ReadAsSecondsInTenths) {
    const struct {
        const char* text;
        int tenths;
    } cases[] = {
        {"0.1", 1},  {"10", 100},   {" 2.5 ", 25},    {"2,5", 25},     {"2.50", 25},
        {".5", 5},   {"86400", CTimer::kMaxTenths},   {"86400.1", -1}, {"0", -1},
        {"0.05", -1}, {"2.55", -1}, {"", -1},         {"-1", -1},      {"1e3", -1},
        {"99999999999999999999", -1},
    };
    // ParseTenths returns -1 for anything it rejects. A comma may serve as the decimal sign and
    // surrounding spaces are allowed. Zero, negatives, exponents, precision finer than a tenth
    // (0.05, 2.55) and anything above kMaxTenths are all rejected.
    for (const auto& c : cases)
        EXPECT_EQ(ParseTenths(c.text), c.tenths) << c.text;
    // Formatting and parsing must round-trip; a whole number of seconds is printed without a
    // decimal part, so 600 becomes "60".
    for (int tenths : {1, 25, 600, CTimer::kMaxTenths})
        EXPECT_EQ(ParseTenths(FormatTenths(tenths)), tenths);
    EXPECT_EQ(FormatTenths(1), "0.1");
    EXPECT_EQ(FormatTenths(600), "60");
}

TEST(TimerCommandLines, OneCommandALineOfTheBox) {
    const struct {
        const char* commands;
        std::vector<std::string> lines;
    } cases[] = {
        {"save", {"save"}},
        {"cast shield\r\nkill orc\r\n", {"cast shield", "kill orc"}},
        {"a\n\nb", {"a", "", "b"}},
        // An empty timer still sends its line end (a keep-alive).
        {"", {""}},
    };
    // Both CR LF and LF end a line. A final line end adds no empty line, but an empty line between
    // two others is kept, and an empty text still gives one empty line.
    for (const auto& c : cases)
        EXPECT_EQ(TimerCommandLines(c.commands), c.lines) << c.commands;
}
