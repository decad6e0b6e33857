/*
 * Keeps a due time for each enabled timer copied from a set, read against an injected clock, and
 * hands back the commands of the timers that fell due. The meaning of an entry's due time depends
 * on the state: it is a clock reading while running and the time left while paused. SetConnected
 * and SetPaused convert between the two. SetTimers carries the due time of unchanged timers over
 * into the new list. The window polls UntilNextDue to arm a single timer, then calls TakeDue or
 * TakeDueTimers, which move repeating timers on and retire single ones.
 */
#include "connection/TimerScheduler.h"

#include "model/Timer.h"

#include <algorithm>

using std::chrono::milliseconds;

milliseconds SteadyTimerClock::Now() const {
    return std::chrono::duration_cast<milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Paused callers pass zero, so due then holds the whole interval as time left rather than a clock
// reading.
void TimerScheduler::startAll(milliseconds now) {
    for (Entry& e : m_entries) {
        e.scheduled = true;
        e.due = now + intervalOf(e);
    }
}

void TimerScheduler::SetTimers(const CTimerArray* set) {
    // The old entries are set aside so that a timer with the same name, interval and repeat flag
    // can take over its due time and scheduled flag; a taken entry is erased, so each old entry is
    // reused at most once.
    std::vector<Entry> old = std::move(m_entries);
    // A moved-from vector is only valid, not known to be empty, so it is cleared before the new
    // entries are added.
    m_entries.clear();
    if (!set)
        return;
    const milliseconds now = m_clock.Now();
    for (int i = 0; i < set->GetCount(); ++i) {
        const CTimer* timer = set->GetTimer(i);
        if (!timer || !timer->m_enabled || !CTimer::IsValidInterval(timer->m_tenths))
            continue;
        Entry e{timer->GetName(), timer->m_tenths, timer->m_repeat, timer->m_commands};
        auto same = std::find_if(old.begin(), old.end(), [&](const Entry& o) {
            return o.name == e.name && o.tenths == e.tenths && o.repeat == e.repeat;
        });
        if (same != old.end()) {
            e.due = same->due;
            e.scheduled = same->scheduled;
            old.erase(same);
        } else if (m_connected) {
            e.scheduled = true;
            // A 30-tenths timer gets due = 3000 ms of time left when paused, or now + 3000 ms when
            // running.
            e.due = (m_paused ? milliseconds(0) : now) + intervalOf(e);
        }
        m_entries.push_back(std::move(e));
    }
}

void TimerScheduler::SetConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    if (!connected) {
        for (Entry& e : m_entries)
            e.scheduled = false;
        return;
    }
    // Paused, the time left is kept rather than a time of day.
    startAll(m_paused ? milliseconds(0) : m_clock.Now());
}

void TimerScheduler::SetPaused(bool paused) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!m_connected)
        return;
    const milliseconds now = m_clock.Now();
    for (Entry& e : m_entries) {
        if (!e.scheduled)
            continue;
        // For example, due 5000 at now 4200 pauses to 800 left, and resuming at now 10000 gives
        // 10800; a timer already overdue pauses to 0.
        e.due = paused ? std::max(milliseconds(0), e.due - now) : now + e.due;
    }
}

std::optional<milliseconds> TimerScheduler::UntilNextDue() const {
    if (!running())
        return std::nullopt;
    std::optional<milliseconds> next;
    for (const Entry& e : m_entries)
        if (e.scheduled && (!next || e.due < *next))
            next = e.due;
    if (!next)
        return std::nullopt;
    // An overdue timer gives zero instead of a negative wait.
    return std::max(milliseconds(0), *next - m_clock.Now());
}

std::vector<std::string> TimerScheduler::TakeDue() {
    std::vector<std::string> commands;
    for (Due& due : TakeDueTimers())
        commands.push_back(std::move(due.commands));
    return commands;
}

std::vector<TimerScheduler::Due> TimerScheduler::TakeDueTimers() {
    std::vector<Due> commands;
    if (!running())
        return commands;
    const milliseconds now = m_clock.Now();
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].scheduled && m_entries[i].due <= now)
            due.push_back(i);
    // Ties in due time keep their set order because the sort is stable.
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return m_entries[a].due < m_entries[b].due;
    });
    for (std::size_t i : due) {
        Entry& e = m_entries[i];
        commands.push_back({e.name, e.commands});
        if (!e.repeat) {
            e.scheduled = false;
            continue;
        }
        // Stepping from the old due time keeps a steady cadence. If the new due time is still not
        // after now, the timer fell behind and restarts from now. With a 1000 ms interval and due
        // 2000: at now 2100 it becomes 3000; at now 5500, 3000 ≤ 5500, so it becomes 6500.
        e.due += intervalOf(e);
        if (e.due <= now)
            e.due = now + intervalOf(e);
    }
    return commands;
}
