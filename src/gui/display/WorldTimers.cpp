#include "display/WorldTimers.h"

#include "model/Timer.h"

#include <algorithm>

WorldTimers::WorldTimers(std::function<void(const std::string&)> send, QObject* parent)
    : QObject(parent), m_send(std::move(send)) {
    m_wake.setSingleShot(true);
    // Tenths of a second are asked for; a coarse timer may be 5 % late,
    // which at a day's interval is more than an hour.
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, [this] { fire(); });
}

void WorldTimers::SetTimers(const CTimerArray* set) {
    m_scheduler.SetTimers(set);
    rearm();
}

void WorldTimers::SetConnected(bool connected) {
    m_scheduler.SetConnected(connected);
    rearm();
}

void WorldTimers::SetPaused(bool paused) {
    m_scheduler.SetPaused(paused);
    rearm();
}

void WorldTimers::rearm() {
    const auto until = m_scheduler.UntilNextDue();
    if (!until) {
        m_wake.stop();
        return;
    }
    m_wake.start(static_cast<int>(std::min<long long>(until->count(), 24LL * 60 * 60 * 1000)));
}

void WorldTimers::fire() {
    for (const std::string& commands : m_scheduler.TakeDue())
        for (const std::string& line : TimerCommandLines(commands)) {
            // Sending may close the link (a command the server answers by
            // closing); what is left is not sent into nothing.
            if (!m_scheduler.Connected())
                break;
            m_send(line);
        }
    rearm();
}
