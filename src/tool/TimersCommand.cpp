/*
 * Loads one timer set from JSON on stdin and plays it for a span of seconds on a SteppedClock, so
 * no real time passes. TimerScheduler is given the set and told the world is connected. The loop
 * then asks how long until the next timer is due, moves the clock straight to that moment, and
 * collects the command lines of every timer due then. Each line becomes a row stamped in seconds.
 * Output stops at kMaxSends rows, with a truncated flag.
 */
#include "Commands.h"
#include "Json.h"

#include "connection/TimerScheduler.h"
#include "model/Timer.h"
#include "persistence/TimerSetsJson.h"

#include <cstdio>
#include <cstdlib>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

// More would be a file nobody reads: a thousand timers at a tenth of a
// second send ten thousand lines a second.
constexpr std::size_t kMaxSends = 100000;

const Command kTimers = {
    "timers", "show what a timer set sends over a span of time",
    "usage: tarnctl timers [--seconds N] < timers.json\n\n"
    "Input: one timer set, {\"timers\":[{\"name\":..,\"interval\":..,\"repeat\":..,\n"
    "        \"commands\":..,\"enabled\":..}]} (the shape of a set in `tarnctl dump`'s\n"
    "\"timerSets\"; a \"name\" beside \"timers\" is allowed).\n"
    "Runs the set as a world window does from the moment its world connects,\n"
    "for N seconds (60 without --seconds; at most 86400), and prints\n"
    "{\"sent\":[{\"at\":seconds after connecting,\"timer\":name,\"command\":line}],\n"
    " \"truncated\":true when more than 100000 lines would be sent}\n"
    "Each command line is what goes through the outgoing pipeline, where the\n"
    "world's aliases, stacking and @{...} values apply; those are not shown.\n\n"
    "Exit status: 0 done, 1 bad JSON or a timer that cannot be read, 2 wrong\n"
    "command line.\n",
    run};
const CommandRegistrar registrar(kTimers);

// A TimerClock whose time moves only when run adds to now. It starts at 0, the moment of
// connecting.
class SteppedClock : public TimerClock {
public:
    std::chrono::milliseconds Now() const override { return now; }
    std::chrono::milliseconds now{0};
};

int run(const std::vector<std::string>& args) {
    // Arguments are checked before stdin is read, so a bad command line exits with 2 without
    // reading any input.
    long long seconds = 60;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) {
            const std::string& value = args[++i];
            char* end = nullptr;
            // strtoll leaves end at the first character it did not read, so "60s" is refused. An
            // empty value is caught by the empty() check. A --seconds with no value after it falls
            // through to the else branch and is reported as an unexpected argument.
            seconds = std::strtoll(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || seconds < 0 || seconds > 86400)
                return UsageError(kTimers, "--seconds takes a whole number from 0 to 86400");
        } else {
            return UsageError(kTimers, "unexpected argument " + args[i]);
        }
    }
    // Declared outside the try so it is still in scope when the scheduler is given its address
    // below.
    CTimerArray set("Timers");
    try {
        json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        std::vector<std::string> problems;
        for (const json& t : ArrayField(in, "timers")) {
            // TimerFromJson appends the reason for a failure to problems, and the last entry is
            // taken as the error for the timer that just failed. The first bad timer stops the
            // load with status 1.
            auto timer = TimerFromJson(t, problems);
            if (!timer)
                throw JsonError(problems.back());
            set.Add(std::move(timer));
        }
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl timers: %s\n", e.what());
        return 1;
    }
    SteppedClock clock;
    TimerScheduler scheduler(clock);
    scheduler.SetTimers(&set);
    scheduler.SetConnected(true);
    // Example: the default 60 seconds gives 60000 ms.
    const std::chrono::milliseconds end(seconds * 1000);
    json sent = json::array();
    bool truncated = false;
    // Each pass moves the clock to the next due time. A timer due exactly at end still runs, since
    // only a time past end stops the loop.
    while (!truncated) {
        const auto until = scheduler.UntilNextDue();
        // An empty optional means nothing more is due.
        if (!until || clock.now + *until > end)
            break;
        clock.now += *until;
        for (const auto& due : scheduler.TakeDueTimers()) {
            for (const std::string& line : TimerCommandLines(due.commands)) {
                // The check comes before each push, so sent never holds more than kMaxSends rows.
                // The break leaves only this timer's lines. Any other due timer hits the same
                // check at once, and then the while loop stops.
                if (sent.size() == kMaxSends) {
                    truncated = true;
                    break;
                }
                json row = json::object();
                const long long ms = clock.now.count();
                // Whole seconds print as integers and others as decimals: 2000 ms gives 2, 1500 ms
                // gives 1.5.
                if (ms % 1000 == 0)
                    row["at"] = ms / 1000;
                else
                    row["at"] = static_cast<double>(ms) / 1000.0;
                row["timer"] = due.timer;
                row["command"] = line;
                sent.push_back(std::move(row));
            }
        }
    }
    json out = json::object();
    out["sent"] = std::move(sent);
    if (truncated)
        out["truncated"] = true;
    // Printed on one line with dump(), not through PrintJson.
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

} // namespace
