#pragma once

#include <string>
#include <vector>

class CTimer;
class CTimerArray;
class UserInterface;

// One timer as its dialog shows it: the interval as seconds text.
struct TimerFields {
    std::string name;
    std::string seconds = "60";
    bool repeat = true;
    std::string commands;
    bool enabled = true;
};

// What the timer list dialog does with one timer set, changed in place, as
// the speedwalk list does. Names stay unique without regard to case.
class TimerListEditor {
public:
    TimerListEditor(CTimerArray& set, UserInterface& ui);

    // One line per timer, in set order: "name\tevery 60 s: save", with
    // "once after", and "(off)" for a timer that is not enabled.
    std::vector<std::string> Entries() const;
    // The timer of a list line (by its position), or null.
    CTimer* TimerAt(int line) const;
    static TimerFields FieldsOf(const CTimer& timer);

    // Each returns false when the fields were refused with their message.
    bool Add(const TimerFields& fields);
    bool Edit(CTimer& timer, const TimerFields& fields);
    // Asks, and on OK removes the timer; true when removed.
    bool Delete(int line);

private:
    // The interval in tenths, or -1 after the refusal was told.
    int check(const TimerFields& fields, const CTimer* self) const;

    CTimerArray& m_set;
    UserInterface& m_ui;
};
