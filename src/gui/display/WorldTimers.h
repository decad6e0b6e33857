#pragma once

#include "connection/TimerScheduler.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class CTimerArray;

// A world window's timers: one Qt timer set for the nearest due time, so a
// window with many timers wakes only when one of them is due.
class WorldTimers : public QObject {
    Q_OBJECT
public:
    // `send` gets each command line of a due timer, in order.
    WorldTimers(std::function<void(const std::string&)> send, QObject* parent = nullptr);

    void SetTimers(const CTimerArray* set);
    void SetConnected(bool connected);
    void SetPaused(bool paused);
    const TimerScheduler& scheduler() const { return m_scheduler; }
    // Whether the Qt timer is waiting for a due time (for the tests).
    bool isWaiting() const { return m_wake.isActive(); }

private:
    void rearm();
    void fire();

    SteadyTimerClock m_clock;
    TimerScheduler m_scheduler{m_clock};
    QTimer m_wake;
    std::function<void(const std::string&)> m_send;
};
