/*
 * Lists, adds, edits and deletes the timers of one set for its dialog, in place. Add and Edit both
 * run check, which refuses an empty or taken name and an interval that ParseTenths rejects, tells
 * the user one message, and otherwise returns the interval in tenths to store. List lines keep the
 * set's order, unsorted, so a line number is also the timer's position in the set, which TimerAt
 * and Delete both rely on.
 */
#include "editors/TimerListEditor.h"

#include "base/UserInterface.h"
#include "model/Timer.h"

#include <memory>

namespace {
const char* const kNoName = "Error: A timer needs a name";
const char* const kNameTaken = "Error: A timer of that name is already defined";
const char* const kBadInterval =
    "Error: The interval is a number of seconds from 0.1 to 86400 (24 hours), in tenths";
} // namespace

TimerListEditor::TimerListEditor(CTimerArray& set, UserInterface& ui) : m_set(set), m_ui(ui) {}

std::vector<std::string> TimerListEditor::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < m_set.GetCount(); ++i) {
        const CTimer* t = m_set.GetTimer(i);
        std::string commands = t->m_commands;
        // Line breaks become spaces, so a timer with several command lines still takes one list
        // line.
        for (char& c : commands)
            if (c == '\r' || c == '\n')
                c = ' ';
        entries.push_back(t->GetName() + "\t" + (t->m_repeat ? "every " : "once after ") +
                          FormatTenths(t->m_tenths) + " s: " + commands +
                          (t->m_enabled ? "" : " (off)"));
    }
    return entries;
}

CTimer* TimerListEditor::TimerAt(int line) const {
    // A negative line, such as -1 for no selection, or one past the end gives null.
    return line >= 0 && line < m_set.GetCount() ? m_set.GetTimer(line) : nullptr;
}

TimerFields TimerListEditor::FieldsOf(const CTimer& timer) {
    return {timer.GetName(), FormatTenths(timer.m_tenths), timer.m_repeat, timer.m_commands,
            timer.m_enabled};
}

int TimerListEditor::check(const TimerFields& fields, const CTimer* self) const {
    if (fields.name.empty()) {
        m_ui.message(kNoName);
        return -1;
    }
    for (int i = 0; i < m_set.GetCount(); ++i) {
        const CTimer* t = m_set.GetTimer(i);
        // Skipping self lets an edited timer keep its own name.
        if (t != self && NamesEqual(t->GetName(), fields.name)) {
            m_ui.message(kNameTaken);
            return -1;
        }
    }
    // Parsed only once the name has passed, so the user is told at most one refusal.
    const int tenths = ParseTenths(fields.seconds);
    if (tenths < 0)
        m_ui.message(kBadInterval);
    return tenths;
}

bool TimerListEditor::Add(const TimerFields& fields) {
    const int tenths = check(fields, nullptr);
    if (tenths < 0)
        return false;
    m_set.Add(std::make_unique<CTimer>(fields.name, tenths, fields.repeat, fields.commands,
                                       fields.enabled));
    return true;
}

bool TimerListEditor::Edit(CTimer& timer, const TimerFields& fields) {
    const int tenths = check(fields, &timer);
    if (tenths < 0)
        return false;
    if (timer.GetName() != fields.name)
        timer.SetName(fields.name);
    timer.m_tenths = tenths;
    timer.m_repeat = fields.repeat;
    timer.m_commands = fields.commands;
    timer.m_enabled = fields.enabled;
    return true;
}

bool TimerListEditor::Delete(int line) {
    CTimer* timer = TimerAt(line);
    if (!timer || !m_ui.askOkCancel("Delete timer " + timer->GetName() + " ?"))
        return false;
    // The same position TimerAt read, since Entries keeps the set's order.
    m_set.RemoveAt(line);
    return true;
}
