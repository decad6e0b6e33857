/*
 * Saves and restores the extra settings of triggers as JSON: the match kind, case sensitivity,
 * gag, highlight colours, substitution, stop and variable. Writing emits, for each trigger set,
 * only the triggers whose extras are not default; each is written with its index and its shown
 * pattern, and with only the keys that are set. When no set has any such trigger, the result is
 * JSON null. Reading first clears every trigger's extras. It then matches each set entry to a set
 * by shown name, and each trigger entry to a trigger by index or pattern, and applies the parsed
 * extras. Problems are collected as messages and never stop the read.
 */
#include "persistence/TriggerExtrasFile.h"

#include "editors/FieldText.h"
#include "model/SetList.h"
#include "model/Trigger.h"

#include <nlohmann/json.hpp>

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Palette colours are written as their number. RGB colours are written as "#RRGGBB" from the low
// 24 bits: a value of 0x12AB34 gives "#12AB34".
json ColourToJson(const RuleColour& colour) {
    if (colour.kind == RuleColour::Kind::Palette)
        return colour.value;
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour.value & 0xFFFFFFu);
    return text;
}

bool ColourFromJson(const json& value, RuleColour& colour) {
    // A number is a palette entry only when it is unsigned and below 16. A negative or larger
    // number fails, as does any text other than '#' and six hex digits, in either case. On
    // failure, colour is left as it was.
    if (value.is_number_unsigned() && value.get<unsigned long long>() < 16) {
        colour = {RuleColour::Kind::Palette, value.get<std::uint32_t>()};
        return true;
    }
    if (!value.is_string())
        return false;
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#')
        return false;
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Each digit shifts the value by four bits: "#00FF10" builds 0x0, 0x0, 0xF, 0xFF, 0xFF1
        // and then 0xFF10.
        rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
    }
    colour = {RuleColour::Kind::Rgb, rgb};
    return true;
}

} // namespace

json TriggerExtrasToJson(const TriggerExtras& extras) {
    // Only the match kind is compared with a default-constructed TriggerExtras. The other keys are
    // written only when they are true, non-empty or not None. A non-default kind other than
    // RegularExpression is written as "words".
    const TriggerExtras defaults;
    json out = json::object();
    if (extras.kind != defaults.kind)
        out["match"] = extras.kind == TriggerMatchKind::RegularExpression ? "regex" : "words";
    if (extras.caseSensitive)
        out["caseSensitive"] = true;
    if (extras.gag)
        out["gag"] = true;
    if (extras.highlightForeground.kind != RuleColour::Kind::None)
        out["highlightForeground"] = ColourToJson(extras.highlightForeground);
    if (extras.highlightBackground.kind != RuleColour::Kind::None)
        out["highlightBackground"] = ColourToJson(extras.highlightBackground);
    if (extras.highlightWholeLine)
        out["highlightWholeLine"] = true;
    if (extras.substitute)
        out["substitute"] = true;
    if (!extras.substitution.empty())
        out["substitution"] = extras.substitution;
    if (extras.stop)
        out["stop"] = true;
    if (!extras.setVariable.empty())
        out["setVariable"] = extras.setVariable;
    if (!extras.variableValue.empty())
        out["variableValue"] = extras.variableValue;
    return out;
}

// A missing or null key leaves its field as a default TriggerExtras has it. A value of the wrong
// type adds a problem and leaves that field alone. Reading then goes on with the other keys, so
// one bad key never loses the rest.
TriggerExtras TriggerExtrasFromJson(const json& entry, std::vector<std::string>& problems) {
    TriggerExtras extras;
    auto wrong = [&](const char* key, const char* what) {
        problems.push_back(Quoted(key) + " " + what);
    };
    auto flag = [&](const char* key, bool& field) {
        auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            return;
        if (it->is_boolean())
            field = it->get<bool>();
        else
            wrong(key, "must be true or false");
    };
    auto text = [&](const char* key, std::string& field) {
        auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            return;
        if (it->is_string())
            field = it->get<std::string>();
        else
            wrong(key, "must be a text");
    };
    auto colour = [&](const char* key, RuleColour& field) {
        auto it = entry.find(key);
        if (it == entry.end() || it->is_null())
            return;
        if (!ColourFromJson(*it, field))
            wrong(key, "must be a palette number from 0 to 15 or a colour \"#RRGGBB\"");
    };
    // The value is compared with strings, so a number or other non-string matches neither word and
    // is reported. "words" keeps the default kind.
    if (auto it = entry.find("match"); it != entry.end() && !it->is_null()) {
        if (*it == "regex")
            extras.kind = TriggerMatchKind::RegularExpression;
        else if (*it != "words")
            wrong("match", "must be \"words\" or \"regex\"");
    }
    flag("caseSensitive", extras.caseSensitive);
    flag("gag", extras.gag);
    colour("highlightForeground", extras.highlightForeground);
    colour("highlightBackground", extras.highlightBackground);
    flag("highlightWholeLine", extras.highlightWholeLine);
    flag("substitute", extras.substitute);
    text("substitution", extras.substitution);
    flag("stop", extras.stop);
    text("setVariable", extras.setVariable);
    text("variableValue", extras.variableValue);
    return extras;
}

json TriggerEntriesToJson(const CTriggerArray& set) {
    json triggers = json::array();
    for (int i = 0; i < set.GetCount(); ++i) {
        const CTrigger* trigger = set.GetTrigger(i);
        if (!trigger || trigger->m_extras.IsDefault())
            continue;
        json entry = json::object();
        // The position at writing time is used by ApplyTriggerEntries as a first guess before it
        // searches by pattern.
        entry["index"] = i;
        // As shown: a pattern from an old file may hold bytes that are not
        // UTF-8, which JSON cannot.
        entry["pattern"] = ShownText(trigger->GetName());
        const json extras = TriggerExtrasToJson(trigger->m_extras);
        for (auto it = extras.begin(); it != extras.end(); ++it)
            entry[it.key()] = it.value();
        triggers.push_back(std::move(entry));
    }
    return triggers;
}

// Returns how many entries were applied. Entries whose trigger cannot be found are skipped without
// a problem.
int ApplyTriggerEntries(const json& entries, const CTriggerArray& set,
                        std::vector<std::string>& problems) {
    if (!entries.is_array()) {
        problems.push_back("the triggers of a set must be a list");
        return 0;
    }
    // "taken" keeps two entries off the same trigger: two entries with one pattern go to two
    // different triggers with that pattern.
    std::vector<bool> taken(static_cast<std::size_t>(set.GetCount()), false);
    int applied = 0;
    for (const json& entry : entries) {
        auto pattern = entry.is_object() ? entry.find("pattern") : entry.end();
        if (!entry.is_object() || pattern == entry.end() || !pattern->is_string()) {
            problems.push_back("a trigger entry without a \"pattern\" text");
            continue;
        }
        const std::string wanted = pattern->get<std::string>();
        auto fits = [&](int i) {
            const CTrigger* t = set.GetTrigger(i);
            return t && !taken[static_cast<std::size_t>(i)] && ShownText(t->GetName()) == wanted;
        };
        // The stored index is used only when it is in range and the trigger there is free and
        // shows the wanted pattern. Otherwise the first free trigger with that pattern is taken.
        // For example, an entry with index 3 and pattern "x" lands on trigger 5 if "x" now sits
        // there.
        int at = -1;
        if (auto index = entry.find("index");
            index != entry.end() && index->is_number_unsigned() &&
            index->get<unsigned long long>() < static_cast<unsigned long long>(set.GetCount()) &&
            fits(index->get<int>()))
            at = index->get<int>();
        for (int i = 0; at < 0 && i < set.GetCount(); ++i)
            if (fits(i))
                at = i;
        if (at < 0)
            continue; // the trigger is gone or was edited elsewhere
        std::vector<std::string> own;
        // Extras with some bad keys are still applied, with the valid keys. The messages name both
        // the trigger and the set.
        TriggerExtras extras = TriggerExtrasFromJson(entry, own);
        for (const std::string& p : own)
            problems.push_back("the trigger " + Quoted(wanted) + " of set " +
                               Quoted(ShownText(set.GetName())) + ": " + p);
        taken[static_cast<std::size_t>(at)] = true;
        set.GetTrigger(at)->SetExtras(std::move(extras));
        ++applied;
    }
    return applied;
}

json TriggerSetsToJson(const CSetList& sets) {
    json out = json::array();
    for (int s = 0; s < sets.GetCount(); ++s) {
        const auto* set = dynamic_cast<const CTriggerArray*>(sets.GetSet(s));
        if (!set)
            continue;
        json triggers = TriggerEntriesToJson(*set);
        if (triggers.empty())
            continue;
        json entry = json::object();
        entry["name"] = ShownText(set->GetName());
        entry["triggers"] = std::move(triggers);
        out.push_back(std::move(entry));
    }
    // An empty result becomes JSON null rather than an empty list.
    return out.empty() ? json() : out;
}

// Only triggers with non-default extras are touched. Each of them gets a default-constructed
// TriggerExtras.
void ClearTriggerExtras(const CSetList& sets) {
    for (int s = 0; s < sets.GetCount(); ++s)
        if (const auto* set = dynamic_cast<const CTriggerArray*>(sets.GetSet(s)))
            for (int i = 0; i < set->GetCount(); ++i)
                if (CTrigger* t = set->GetTrigger(i); t && !t->m_extras.IsDefault())
                    t->SetExtras({});
}

bool AnyTriggerExtras(const CSetList& sets) {
    for (int s = 0; s < sets.GetCount(); ++s)
        if (const auto* set = dynamic_cast<const CTriggerArray*>(sets.GetSet(s)))
            for (int i = 0; i < set->GetCount(); ++i)
                if (const CTrigger* t = set->GetTrigger(i); t && !t->m_extras.IsDefault())
                    return true;
    return false;
}

void ReadTriggerSetsJson(const json& value, const CSetList& sets,
                         std::vector<std::string>& problems) {
    // Clearing first means that any trigger the value does not name ends up with default extras,
    // and a null value clears them all.
    ClearTriggerExtras(sets);
    if (value.is_null())
        return;
    if (!value.is_array()) {
        problems.push_back(Quoted(kTriggerSetsKey) + " must be a list");
        return;
    }
    // Sets are marked by their position, so two entries with the same name go to two different
    // sets that show that name, in list order. An entry with no free set left is dropped.
    std::vector<bool> taken(static_cast<std::size_t>(sets.GetCount()), false);
    for (const json& entry : value) {
        auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string()) {
            problems.push_back("a trigger set entry without a \"name\" text");
            continue;
        }
        const std::string wanted = name->get<std::string>();
        const CTriggerArray* set = nullptr;
        for (int s = 0; s < sets.GetCount() && !set; ++s) {
            const auto* candidate = dynamic_cast<const CTriggerArray*>(sets.GetSet(s));
            if (candidate && !taken[static_cast<std::size_t>(s)] &&
                ShownText(candidate->GetName()) == wanted) {
                taken[static_cast<std::size_t>(s)] = true;
                set = candidate;
            }
        }
        if (!set)
            continue; // the set is gone: its entry goes with it
        auto triggers = entry.find("triggers");
        // An entry without "triggers" still claims its set, but that set's extras stay cleared.
        if (triggers == entry.end()) {
            continue;
        }
        std::vector<std::string> own;
        ApplyTriggerEntries(*triggers, *set, own);
        // Messages that already begin with "the trigger " name their trigger and set, and are kept
        // as they are. All others get the set's name in front.
        for (const std::string& p : own)
            problems.push_back(p.rfind("the trigger ", 0) == 0 ? p
                                                               : "trigger set " + Quoted(wanted) +
                                                                     ": " + p);
    }
}
