/*
 * Converts timer sets between the in-memory set list and a JSON list, one entry at a time.
 * TimerSetsFromJson clears the list and builds a CTimerArray for each readable set, using
 * TimerFromJson for each timer. A set or timer it cannot read is kept as its dumped JSON text:
 * sets go into the returned vector, and timers go into their set's m_keptTimers. TimerSetsToJson
 * writes the readable sets back and appends those kept texts after them. Unknown keys of a timer
 * travel in m_otherKeys and are merged back by TimerToJson. Both ways out of TimerSetsFromJson end
 * with EnsureDefaultTimerSet.
 */
#include "persistence/TimerSetsJson.h"

#include "editors/FieldText.h"
#include "model/SetList.h"
#include "model/Timer.h"

#include <nlohmann/json.hpp>

#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// Unreadable timers of a set and unknown keys, held on the set while the
// program runs so the file gets them back.
constexpr const char* kKnownTimerKeys[] = {"name", "interval", "repeat", "commands", "enabled"};

// A linear match against the keys TimerFromJson reads itself; every other key is gathered into
// m_otherKeys.
bool IsKnownTimerKey(const std::string& key) {
    for (const char* k : kKnownTimerKeys)
        if (key == k)
            return true;
    return false;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

json TimerToJson(const CTimer& timer) {
    json out = json::object();
    out["name"] = ShownText(timer.GetName());
    // Whole seconds are written as an integer and the rest as a double: 600 tenths gives 60, and
    // 15 tenths gives 1.5.
    if (timer.m_tenths % 10 == 0)
        out["interval"] = timer.m_tenths / 10;
    else
        out["interval"] = timer.m_tenths / 10.0;
    out["repeat"] = timer.m_repeat;
    out["commands"] = ShownText(timer.m_commands);
    out["enabled"] = timer.m_enabled;
    // The stored text is parsed without exceptions, and one that does not give an object is
    // ignored. A stored key never overrides one written above, so the known fields always win.
    if (!timer.m_otherKeys.empty()) {
        const json other = json::parse(timer.m_otherKeys, nullptr, false);
        if (other.is_object())
            for (auto it = other.begin(); it != other.end(); ++it)
                if (!out.contains(it.key()))
                    out[it.key()] = it.value();
    }
    return out;
}

// Stops at the first bad known field, after pushing one problem for it. "name" and "interval" are
// required. "repeat", "enabled" and "commands" may be absent, and then keep the values a new
// CTimer has.
std::unique_ptr<CTimer> TimerFromJson(const json& entry, std::vector<std::string>& problems) {
    if (!entry.is_object()) {
        problems.push_back("a timer that is not a JSON object");
        return nullptr;
    }
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) {
        problems.push_back("a timer without a \"name\" text");
        return nullptr;
    }
    const std::string timerName = name->get<std::string>();
    const std::string where = "timer " + Quoted(timerName) + ": ";
    auto timer = std::make_unique<CTimer>();
    timer->SetName(timerName);
    auto interval = entry.find("interval");
    if (interval == entry.end() || !interval->is_number()) {
        problems.push_back(where + "\"interval\" must be a number of seconds");
        return nullptr;
    }
    // Seconds times ten must lie within 1e-6 of a whole number: 2.5 gives 25 and is accepted, 2.55
    // gives 25.5 and is refused. NaN and infinity fail isfinite, and the whole number must lie
    // within CTimer's bounds.
    const double tenths = interval->get<double>() * 10.0;
    const double whole = std::round(tenths);
    if (!std::isfinite(tenths) || std::fabs(tenths - whole) > 1e-6 ||
        whole < CTimer::kMinTenths || whole > CTimer::kMaxTenths) {
        problems.push_back(where + "\"interval\" must be from 0.1 to 86400 seconds, in tenths");
        return nullptr;
    }
    timer->m_tenths = static_cast<int>(whole);
    // Both optional flags go through one loop that holds a pointer to the bool member each one
    // sets.
    for (auto [key, field] : {std::pair{"repeat", &CTimer::m_repeat},
                              std::pair{"enabled", &CTimer::m_enabled}}) {
        auto it = entry.find(key);
        if (it == entry.end())
            continue;
        if (!it->is_boolean()) {
            problems.push_back(where + Quoted(key) + " must be true or false");
            return nullptr;
        }
        (*timer).*field = it->get<bool>();
    }
    if (auto commands = entry.find("commands"); commands != entry.end()) {
        if (!commands->is_string()) {
            problems.push_back(where + "\"commands\" must be a text");
            return nullptr;
        }
        timer->m_commands = commands->get<std::string>();
    }
    // All keys outside kKnownTimerKeys are kept together as one JSON object text.
    json other = json::object();
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!IsKnownTimerKey(it.key()))
            other[it.key()] = it.value();
    if (!other.empty())
        timer->m_otherKeys = other.dump();
    return timer;
}

// Kept texts that no longer parse are dropped without a problem. Within a set, the kept timers
// come after the readable ones, so their order can differ from the file that was read.
json TimerSetsToJson(const CSetList& sets, const std::vector<std::string>& keptSets) {
    json list = json::array();
    for (int i = 0; i < sets.GetCount(); ++i) {
        // The cast relies on every entry of this list being a timer set.
        const auto* set = static_cast<const CTimerArray*>(sets.GetSet(i));
        json timers = json::array();
        for (int t = 0; t < set->GetCount(); ++t)
            timers.push_back(TimerToJson(*set->GetTimer(t)));
        for (const std::string& kept : set->m_keptTimers) {
            json entry = json::parse(kept, nullptr, false);
            if (!entry.is_discarded())
                timers.push_back(std::move(entry));
        }
        json entry = json::object();
        entry["name"] = ShownText(set->GetName());
        entry["timers"] = std::move(timers);
        list.push_back(std::move(entry));
    }
    for (const std::string& kept : keptSets) {
        json entry = json::parse(kept, nullptr, false);
        if (!entry.is_discarded())
            list.push_back(std::move(entry));
    }
    return list;
}

std::vector<std::string> TimerSetsFromJson(const json& list, CSetList& sets,
                                           std::vector<std::string>& problems) {
    std::vector<std::string> keptSets;
    // The list is cleared first, so the previous sets are gone whatever the input holds. Even the
    // non-list case ends with a "Default" set.
    sets.Clear();
    if (!list.is_array()) {
        problems.push_back("\"timerSets\" must be a list");
        EnsureDefaultTimerSet(sets);
        return keptSets;
    }
    for (const json& entry : list) {
        auto name = entry.is_object() ? entry.find("name") : entry.end();
        auto timers = entry.is_object() ? entry.find("timers") : entry.end();
        const bool named = entry.is_object() && name != entry.end() && name->is_string();
        // A set is kept as text when its name is not a string, when "timers" is present but not a
        // list, or when a set of that name was already added. Short-circuiting keeps name from
        // being read when the set is unnamed. A set with no "timers" key becomes an empty set.
        if (!named || (timers != entry.end() && !timers->is_array()) ||
            sets.FindSet(name->get<std::string>())) {
            problems.push_back(!named ? "a timer set without a \"name\" text"
                               : timers != entry.end() && !timers->is_array()
                                   ? "timer set " + Quoted(name->get<std::string>()) +
                                         ": \"timers\" must be a list"
                                   : "a second timer set named " +
                                         Quoted(name->get<std::string>()));
            keptSets.push_back(entry.dump());
            continue;
        }
        auto set = std::make_shared<CTimerArray>(name->get<std::string>());
        if (timers != entry.end()) {
            for (const json& t : *timers) {
                // Each timer collects its problems apart from the others, so that they can be
                // prefixed with the set's name. A timer that fails is kept as text in that set.
                std::vector<std::string> timerProblems;
                if (auto timer = TimerFromJson(t, timerProblems)) {
                    set->Add(std::move(timer));
                    continue;
                }
                for (const std::string& p : timerProblems)
                    problems.push_back("timer set " + Quoted(set->GetName()) + ", " + p);
                set->m_keptTimers.push_back(t.dump());
            }
        }
        sets.Add(std::shared_ptr<CSelectable>(std::move(set)));
    }
    EnsureDefaultTimerSet(sets);
    return keptSets;
}

bool TimerSetsAreDefault(const CSetList& sets) {
    if (sets.GetCount() == 0)
        return true;
    if (sets.GetCount() != 1)
        return false;
    const auto* set = static_cast<const CTimerArray*>(sets.GetSet(0));
    // Kept timers count as content, so a "Default" set holding only unreadable timers is not
    // default.
    return set->GetName() == "Default" && set->GetCount() == 0 && set->m_keptTimers.empty();
}

void EnsureDefaultTimerSet(CSetList& sets) {
    // Adds a set only when FindSet finds none of that name.
    if (!sets.FindSet("Default"))
        sets.Add(std::shared_ptr<CSelectable>(std::make_shared<CTimerArray>("Default")));
}
