#include "persistence/WorldSettingsFile.h"

#include "editors/FieldText.h"
#include "model/World.h"
#include "persistence/File.h"
#include "persistence/FileError.h"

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
    {"trustedCertificate", &WorldSettings::trustedCertificate},
    {"gameData", &WorldSettings::gameData, true},
    {"serverSounds", &WorldSettings::serverSounds, true},
};

bool IsKnownKey(std::string_view name) {
    if (name == "name")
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

void AddOtherKeys(json& object, const std::string& otherKeys) {
    if (otherKeys.empty())
        return;
    const json other = json::parse(otherKeys, nullptr, false);
    if (!other.is_object())
        return;
    for (auto it = other.begin(); it != other.end(); ++it)
        if (!object.contains(it.key()))
            object[it.key()] = it.value();
}

bool IsWorldsKey(std::string_view name) {
    return name == "worlds";
}

} // namespace

std::string WorldSettingsPath(const std::string& worldListPath) {
    return worldListPath + ".json";
}

json WorldSettingsToJson(const WorldSettings& settings) {
    json out = json::object();
    static const WorldSettings defaults;
    for (const Key& key : kKeys)
        std::visit(
            [&](auto field) {
                if (!key.onlyChanged || settings.*field != defaults.*field)
                    out[key.name] = settings.*field;
            },
            key.field);
    AddOtherKeys(out, settings.otherKeys);
    return out;
}

WorldSettings WorldSettingsFromJson(const json& entry) {
    if (!entry.is_object())
        throw WorldSettingsError("a world's settings must be a JSON object");
    WorldSettings settings;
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
                if (!fits)
                    throw WorldSettingsError(std::string("\"") + key.name + "\" must be " +
                                             (std::is_same_v<T, bool>  ? "true or false"
                                              : std::is_same_v<T, int> ? "a whole number"
                                                                       : "a text"));
                if constexpr (std::is_same_v<T, int>) {
                    const auto v = it->template get<long long>();
                    if (v < INT_MIN || v > INT_MAX)
                        throw WorldSettingsError(std::string("\"") + key.name + "\" is too large");
                    settings.*field = static_cast<int>(v);
                } else {
                    settings.*field = it->template get<T>();
                }
            },
            key.field);
    }
    settings.otherKeys = OtherKeysOf(entry, IsKnownKey);
    return settings;
}

std::string WorldSettingsText(const WorldRecords& worlds, const std::string& otherKeys) {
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
    json file = json::object();
    file["worlds"] = std::move(entries);
    AddOtherKeys(file, otherKeys);
    return file.dump(2) + "\n";
}

std::string ReadWorldSettingsText(std::string_view text, const WorldRecords& worlds) {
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
    std::vector<WorldSettings> found(worlds.size());
    std::vector<bool> taken(worlds.size(), false);
    if (auto it = file.find("worlds"); it != file.end() && !it->is_null()) {
        if (!it->is_array())
            throw WorldSettingsError("\"worlds\" must be a list");
        for (const json& entry : *it) {
            if (!entry.is_object())
                throw WorldSettingsError("each entry of \"worlds\" must be a JSON object");
            auto name = entry.find("name");
            if (name == entry.end() || !name->is_string())
                throw WorldSettingsError("each entry of \"worlds\" needs a \"name\" text");
            WorldSettings settings;
            try {
                settings = WorldSettingsFromJson(entry);
            } catch (const WorldSettingsError& e) {
                throw WorldSettingsError("the entry of world \"" + name->get<std::string>() +
                                         "\": " + e.what());
            }
            const std::string wanted = name->get<std::string>();
            for (std::size_t i = 0; i < worlds.size(); ++i) {
                if (!taken[i] && worlds[i] && ShownText(worlds[i]->m_name) == wanted) {
                    taken[i] = true;
                    found[i] = std::move(settings);
                    break;
                }
            }
        }
    }
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (worlds[i])
            worlds[i]->m_settings = std::move(found[i]);
    return OtherKeysOf(file, IsWorldsKey);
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
                                             WorldSettingsFileState& state) {
    const std::string path = WorldSettingsPath(worldListPath);
    state = {};
    if (!FileExists(path))
        return std::nullopt;
    std::string why;
    try {
        state.otherKeys = ReadWorldSettingsText(ReadWholeFile(path), worlds);
        return std::nullopt;
    } catch (const CFileException& e) {
        why = FileErrorText(e.m_cause);
        while (!why.empty() && (why.back() == '.' || why.back() == '\n'))
            why.pop_back();
    } catch (const WorldSettingsError& e) {
        why = e.what();
    }
    for (const auto& world : worlds)
        if (world)
            world->m_settings = {};
    state.damagedPath = path;
    return "The world settings file " + path + " cannot be read: " + why +
           ".\n\nThe worlds are loaded with their default settings (plain connections, no "
           "trusted certificates). The file is left as it is; when the world list is next "
           "saved, it is kept beside it under a new name ending in \".damaged\".";
}

std::optional<std::string> SaveWorldSettings(const std::string& worldListPath,
                                             const WorldRecords& worlds,
                                             WorldSettingsFileState& state, std::string* keptAs) {
    const std::string path = WorldSettingsPath(worldListPath);
    const bool damagedHere = !state.damagedPath.empty() && state.damagedPath == path;
    bool needed = damagedHere || FileExists(path) || !state.otherKeys.empty();
    for (const auto& world : worlds)
        needed = needed || (world && !world->m_settings.IsDefault());
    if (!needed)
        return std::nullopt;
    const std::string text = WorldSettingsText(worlds, state.otherKeys);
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
