#include "persistence/WorldSettingsFile.h"

#include "editors/FieldText.h"
#include "gamedata/Gmcp.h"
#include "model/World.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/TimerSetsJson.h"
#include "persistence/TriggerExtrasFile.h"
#include "model/SetList.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <variant>

using json = nlohmann::ordered_json;

namespace {

// Every setting of a world entry: its key in the file and its field. A new
// setting is a field of WorldSettings and one line here.
struct Key {
    const char* name;
    std::variant<bool WorldSettings::*, int WorldSettings::*, std::string WorldSettings::*> field;
    // Written only when it differs from the default, so that the entries
    // of files written before the setting existed come back as they were.
    bool onlyChanged = false;
};

const Key kKeys[] = {
    {"tls", &WorldSettings::tls},
    {"tlsUnknown", &WorldSettings::tlsUnknown, true},
    {"trustedCertificate", &WorldSettings::trustedCertificate},
    {"trustedHost", &WorldSettings::trustedHost, true},
    {"trustedPort", &WorldSettings::trustedPort, true},
    {"gameData", &WorldSettings::gameData, true},
    {"serverSounds", &WorldSettings::serverSounds, true},
    {"timerSet", &WorldSettings::timerSet, true},
};

// The world's variables: an object of name and text, beside the keys above
// because it is not one value.
constexpr std::string_view kVariablesKey = "variables";
constexpr std::string_view kTimerSetsKey = "timerSets";

// Keys whose value, unreadable, leaves it unknown whether the world is to be
// connected with TLS.
bool DecidesTls(std::string_view name) {
    return name == "tls" || name == "tlsUnknown";
}

bool IsKnownKey(std::string_view name) {
    if (name == "name" || name == kVariablesKey)
        return true;
    for (const Key& key : kKeys)
        if (name == key.name)
            return true;
    return false;
}

// The unknown keys of an object, as the text of an object; empty for none.
std::string OtherKeysOf(const json& object, bool (*known)(std::string_view)) {
    json other = json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known(it.key()))
            other[it.key()] = it.value();
    return other.empty() ? std::string() : other.dump();
}

json ObjectOf(const std::string& text) {
    if (text.empty())
        return json::object();
    json object = json::parse(text, nullptr, false);
    return object.is_object() ? object : json::object();
}

void AddOtherKeys(json& object, const std::string& otherKeys) {
    const json other = ObjectOf(otherKeys);
    for (auto it = other.begin(); it != other.end(); ++it)
        if (!object.contains(it.key()))
            object[it.key()] = it.value();
}

bool IsTopLevelKey(std::string_view name) {
    return name == "worlds" || name == kTimerSetsKey;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

void VariablesToJson(const WorldSettings& settings, const json& unread, json& out) {
    json variables = json::object();
    for (const auto& [name, value] : settings.variables.All())
        variables[name] = ShownText(value);
    // A value that could not be read stays as it came until the variable
    // is given a value of its own.
    if (auto raw = unread.find(kVariablesKey); raw != unread.end()) {
        if (raw->is_object()) {
            for (auto it = raw->begin(); it != raw->end(); ++it)
                if (!variables.contains(it.key()))
                    variables[it.key()] = it.value();
        } else if (variables.empty()) {
            out[std::string(kVariablesKey)] = *raw;
            return;
        }
    }
    if (!variables.empty())
        out[std::string(kVariablesKey)] = std::move(variables);
}

void VariablesFromJson(const json& entry, WorldSettings& settings, json& unread,
                       std::vector<std::string>* problems) {
    auto it = entry.find(kVariablesKey);
    if (it == entry.end() || it->is_null())
        return;
    if (!it->is_object()) {
        unread[std::string(kVariablesKey)] = *it;
        if (problems)
            problems->push_back("\"variables\" must be an object of texts");
        return;
    }
    json bad = json::object();
    for (auto v = it->begin(); v != it->end(); ++v) {
        if (v->is_string() && settings.variables.Set(v.key(), v->get<std::string>()))
            continue;
        bad[v.key()] = *v;
        if (problems)
            problems->push_back("variable " + Quoted(v.key()) +
                                (v->is_string() ? " is not a name a variable can have"
                                                : " must be a text"));
    }
    if (!bad.empty())
        unread[std::string(kVariablesKey)] = std::move(bad);
}

} // namespace

std::string WorldSettingsPath(const std::string& worldListPath) {
    return worldListPath + ".json";
}

json WorldSettingsToJson(const WorldSettings& settings) {
    json out = json::object();
    static const WorldSettings defaults;
    const json unread = ObjectOf(settings.unreadValues);
    for (const Key& key : kKeys)
        std::visit(
            [&](auto field) {
                const bool atDefault = settings.*field == defaults.*field;
                // A value that could not be read stays on disk as it came
                // until the setting is given a value of its own; TLS counts
                // as given once the player has decided it.
                const bool keepRaw = key.name == std::string_view("tlsUnknown")
                                         ? settings.tlsUnknown
                                         : atDefault && (!DecidesTls(key.name) ||
                                                         settings.tlsUnknown);
                if (auto raw = unread.find(key.name); raw != unread.end() && keepRaw) {
                    out[key.name] = *raw;
                    return;
                }
                if (!key.onlyChanged || !atDefault)
                    out[key.name] = settings.*field;
            },
            key.field);
    VariablesToJson(settings, unread, out);
    AddOtherKeys(out, settings.otherKeys);
    return out;
}

WorldSettings WorldSettingsFromJson(const json& entry, std::vector<std::string>* problems) {
    WorldSettings settings;
    if (!entry.is_object()) {
        if (problems)
            problems->push_back("a world's settings must be a JSON object");
        settings.tlsUnknown = true;
        return settings;
    }
    json unread = json::object();
    for (const Key& key : kKeys) {
        auto it = entry.find(key.name);
        if (it == entry.end() || it->is_null())
            continue;
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(settings.*field)>;
                const bool fits = std::is_same_v<T, bool>  ? it->is_boolean()
                                  : std::is_same_v<T, int> ? it->is_number_integer()
                                                           : it->is_string();
                std::string wrong;
                if (!fits) {
                    wrong = std::is_same_v<T, bool>  ? "must be true or false"
                            : std::is_same_v<T, int> ? "must be a whole number"
                                                     : "must be a text";
                } else if constexpr (std::is_same_v<T, int>) {
                    // An unsigned 64-bit number reads as a huge signed one;
                    // either way it is no port.
                    if (it->is_number_unsigned() && it->template get<unsigned long long>() >
                                                        static_cast<unsigned long long>(INT_MAX))
                        wrong = "is too large";
                    else if (const auto v = it->template get<long long>();
                             v < INT_MIN || v > INT_MAX)
                        wrong = "is too large";
                    else
                        settings.*field = static_cast<int>(v);
                } else {
                    settings.*field = it->template get<T>();
                }
                if (wrong.empty())
                    return;
                unread[key.name] = *it;
                if (problems)
                    problems->push_back(Quoted(key.name) + " " + wrong);
            },
            key.field);
    }
    VariablesFromJson(entry, settings, unread, problems);
    // After every key is read, so that a readable "tlsUnknown": false cannot
    // clear what an unreadable "tls" left unknown.
    if (unread.contains("tls") || unread.contains("tlsUnknown"))
        settings.tlsUnknown = true;
    if (!unread.empty())
        settings.unreadValues = unread.dump();
    settings.otherKeys = OtherKeysOf(entry, IsKnownKey);
    return settings;
}

std::string WorldSettingsText(const WorldRecords& worlds, const std::string& otherKeys,
                              const std::vector<std::string>& keptEntries,
                              const CSetList* triggerSets,
                              const CSetList* timerSets,
                              const std::vector<std::string>& keptTimerSets) {
    // Worlds of one name take the entries of that name in order, so a world
    // with default settings still gets an entry when a later world of its
    // name has one.
    std::vector<bool> written(worlds.size(), false);
    for (std::size_t i = worlds.size(); i-- > 0;) {
        if (!worlds[i])
            continue;
        written[i] = !worlds[i]->m_settings.IsDefault();
        for (std::size_t j = i + 1; j < worlds.size() && !written[i]; ++j)
            written[i] = written[j] && worlds[j] &&
                         ShownText(worlds[j]->m_name) == ShownText(worlds[i]->m_name);
    }
    json entries = json::array();
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const auto& world = worlds[i];
        if (!written[i])
            continue;
        json entry = json::object();
        entry["name"] = ShownText(world->m_name);
        const json settings = WorldSettingsToJson(world->m_settings);
        for (auto it = settings.begin(); it != settings.end(); ++it)
            entry[it.key()] = it.value();
        entries.push_back(std::move(entry));
    }
    for (const std::string& kept : keptEntries) {
        json entry = json::parse(kept, nullptr, false);
        if (!entry.is_discarded())
            entries.push_back(std::move(entry));
    }
    json file = json::object();
    file["worlds"] = std::move(entries);
    if (triggerSets) {
        json sets = TriggerSetsToJson(*triggerSets);
        if (!sets.is_null())
            file[kTriggerSetsKey] = std::move(sets);
    }
    // A world list with only the empty default timer set writes no timers,
    // so a file written before timers existed comes back as it was.
    if (timerSets && (!TimerSetsAreDefault(*timerSets) || !keptTimerSets.empty()))
        file[std::string(kTimerSetsKey)] = TimerSetsToJson(*timerSets, keptTimerSets);
    AddOtherKeys(file, otherKeys);
    return file.dump(2) + "\n";
}

WorldSettingsRead ReadWorldSettingsText(std::string_view text, const WorldRecords& worlds,
                                        const CSetList* triggerSets,
                                        CSetList* timerSets) {
    // The parser recurses once per level: a file of brackets alone would
    // take the stack before it could be refused.
    if (JsonDepth(text) > kMaxWorldSettingsDepth)
        throw WorldSettingsError("it is nested more than " +
                                 std::to_string(kMaxWorldSettingsDepth) + " levels deep");
    json file;
    try {
        file = json::parse(text);
    } catch (const json::exception& e) {
        // A syntax error, or a number past what can be held. The library's
        // text names the place ("at line 3, column 7") and what it found.
        std::string what = e.what();
        if (auto tag = what.find("] "); tag != std::string::npos)
            what = what.substr(tag + 2);
        throw WorldSettingsError("it is not valid JSON (" + what + ")");
    }
    if (!file.is_object())
        throw WorldSettingsError("it must hold a JSON object");
    auto list = file.find("worlds");
    if (list != file.end() && !list->is_null() && !list->is_array())
        throw WorldSettingsError("\"worlds\" must be a list");

    WorldSettingsRead read;
    std::vector<WorldSettings> found(worlds.size());
    std::vector<bool> taken(worlds.size(), false);
    if (list != file.end() && list->is_array()) {
        for (const json& entry : *list) {
            auto name = entry.is_object() ? entry.find("name") : entry.end();
            if (!entry.is_object() || name == entry.end() || !name->is_string()) {
                // Which world it was for cannot be told; it stays in the file.
                read.problems.push_back(entry.is_object()
                                            ? "an entry without a \"name\" text"
                                            : "an entry that is not a JSON object");
                read.keptEntries.push_back(entry.dump());
                continue;
            }
            std::vector<std::string> problems;
            WorldSettings settings = WorldSettingsFromJson(entry, &problems);
            const std::string wanted = name->get<std::string>();
            for (const std::string& p : problems)
                read.problems.push_back("the entry of world " + Quoted(wanted) + ": " + p);
            for (std::size_t i = 0; i < worlds.size(); ++i) {
                if (!taken[i] && worlds[i] && ShownText(worlds[i]->m_name) == wanted) {
                    taken[i] = true;
                    found[i] = std::move(settings);
                    break;
                }
            }
        }
    }
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        if (!worlds[i])
            continue;
        WorldSettings& s = found[i];
        // Trust from before it was bound to an address was given for the
        // address the world has.
        if (!s.trustedCertificate.empty() && s.trustedHost.empty() && s.trustedPort == 0) {
            s.trustedHost = worlds[i]->m_host;
            s.trustedPort = worlds[i]->m_port;
        }
        worlds[i]->m_settings = std::move(s);
    }
    auto sets = file.find(kTimerSetsKey);
    const bool setList = sets != file.end() && sets->is_array();
    if (timerSets) {
        if (setList) {
            read.keptTimerSets = TimerSetsFromJson(*sets, *timerSets, read.problems);
        } else {
            timerSets->Clear();
            EnsureDefaultTimerSet(*timerSets);
            if (sets != file.end() && !sets->is_null())
                read.problems.push_back("\"timerSets\" must be a list");
        }
    }
    read.otherKeys = OtherKeysOf(file, IsTopLevelKey);
    // Timer sets that are not a list, or that this caller does not read,
    // stay as they came until there are sets of its own to write.
    if (sets != file.end() && (!setList || !timerSets)) {
        json other = ObjectOf(read.otherKeys);
        other[std::string(kTimerSetsKey)] = *sets;
        read.otherKeys = other.dump();
    }
    if (triggerSets) {
        auto triggerList = file.find(kTriggerSetsKey);
        const json none;
        ReadTriggerSetsJson(triggerList != file.end() ? *triggerList : none, *triggerSets, read.problems);
        // A value that is no list at all stays in the file as it came, until
        // a trigger has settings of its own to write there.
        const bool unreadable = triggerList != file.end() && !triggerList->is_null() &&
                                !triggerList->is_array();
        if (!unreadable) {
            json other = ObjectOf(read.otherKeys);
            other.erase(kTriggerSetsKey);
            read.otherKeys = other.empty() ? std::string() : other.dump();
        }
    }
    return read;
}

namespace {

std::string ReadWholeFile(const std::string& path) {
    CFile file(path, CFile::Read);
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t got = file.read(buffer, sizeof buffer);
        text.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    return text;
}

std::string UnusedAsideName(const std::string& path) {
    const std::string base = path + ".damaged";
    if (!FileExists(base))
        return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!FileExists(candidate))
            return candidate;
    }
}

} // namespace

std::optional<std::string> LoadWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state,
                                             const CSetList* triggerSets,
                                             CSetList* timerSets) {
    const std::string path = WorldSettingsPath(worldListPath);
    state = {};
    if (triggerSets)
        ClearTriggerExtras(*triggerSets);
    if (timerSets) {
        timerSets->Clear();
        EnsureDefaultTimerSet(*timerSets);
    }
    if (!FileExists(path))
        return std::nullopt;
    std::string why;
    try {
        WorldSettingsRead read =
            ReadWorldSettingsText(ReadWholeFile(path), worlds, triggerSets, timerSets);
        state.otherKeys = std::move(read.otherKeys);
        state.keptEntries = std::move(read.keptEntries);
        state.keptTimerSets = std::move(read.keptTimerSets);
        if (read.problems.empty())
            return std::nullopt;
        std::string list;
        for (const std::string& p : read.problems)
            list += "\n\u2022 " + p;
        return "Some settings in the world settings file " + path + " cannot be read:" + list +
               "\n\nThose settings are left at their defaults for now and kept in the file as "
               "they are. A world whose secure connection setting could not be read asks "
               "before it connects without encryption.";
    } catch (const CFileException& e) {
        why = FileErrorText(e.m_cause);
        while (!why.empty() && (why.back() == '.' || why.back() == '\n'))
            why.pop_back();
    } catch (const WorldSettingsError& e) {
        why = e.what();
    }
    // Nothing of the file can be told, TLS least of all: no world goes out
    // in clear on a guess.
    for (const auto& world : worlds) {
        if (!world)
            continue;
        world->m_settings = {};
        world->m_settings.tlsUnknown = true;
    }
    state.damagedPath = path;
    return "The world settings file " + path + " cannot be read: " + why +
           ".\n\nThe worlds are loaded with their default settings and no trusted "
           "certificates; each asks before it connects without encryption. The file is left "
           "as it is; when the world list is next saved, it is kept beside it under a new "
           "name ending in \".damaged\".";
}

std::optional<std::string> SaveWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state, std::string* keptAs,
                                             const CSetList* triggerSets,
                                             const CSetList* timerSets) {
    const std::string path = WorldSettingsPath(worldListPath);
    const bool damagedHere = !state.damagedPath.empty() && state.damagedPath == path;
    bool needed = damagedHere || FileExists(path) || !state.otherKeys.empty() ||
                  !state.keptEntries.empty() || !state.keptTimerSets.empty() ||
                  (timerSets && !TimerSetsAreDefault(*timerSets));
    for (const auto& world : worlds)
        needed = needed || (world && !world->m_settings.IsDefault());
    needed = needed || (triggerSets && AnyTriggerExtras(*triggerSets));
    if (!needed)
        return std::nullopt;
    const std::string text = WorldSettingsText(worlds, state.otherKeys, state.keptEntries,
                                               triggerSets, timerSets, state.keptTimerSets);
    if (damagedHere && FileExists(path)) {
        const std::string aside = UnusedAsideName(path);
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            return "The world settings were not saved: the damaged file " + path +
                   " could not be set aside (" + FileErrorText(FileCauseFromErrno(errno)) + ")";
        }
        if (keptAs)
            *keptAs = aside;
    }
    try {
        AtomicFileWriter writer(path);
        writer.file().write(text.data(), text.size());
        writer.commit();
    } catch (const CFileException& e) {
        return "The world settings were not saved:\n" + FileErrorMessage(e.m_cause, path);
    }
    if (damagedHere)
        state.damagedPath.clear();
    return std::nullopt;
}
