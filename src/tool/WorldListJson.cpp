/*
 * Converts a CMudDoc world list to and from the JSON shape used by dump and build. Writing walks
 * the worlds and then each set list, turning each stored byte string into a JSON string through
 * BytesToJson. Reading starts from OnNewDocument, so whatever the JSON leaves out keeps a new
 * document's value; it checks each field and throws JsonError at the first wrong one. Macro, alias
 * and speed-walk sets share the setsToJson/setsFromJson templates, which differ only in item type,
 * key name and text member. Trigger sets are handled on their own, through TriggerToJson and
 * TriggerFromJson. Connect text that names a keychain password is masked on the way out and
 * unmasked on the way in when passwordInKeychain is true.
 */
#include "WorldListJson.h"

#include "Json.h"

#include "keychain/ConnectPassword.h"
#include "persistence/TimerSetsJson.h"
#include "persistence/TriggerExtrasFile.h"
#include "persistence/WorldSettingsFile.h"

using json = nlohmann::ordered_json;

namespace {

// Whether the JSON gives the field at all; null counts as left out.
bool Given(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// The text member is passed as a pointer to member, so one template reads CMacro::m_text,
// CAlias::m_text or CSpeedWalk::m_text. An entry whose dynamic type is not Item is skipped, but
// its set is still listed.
template <class Item>
json setsToJson(const CSetList& list, const char* nameKey, const char* textKey,
                std::string Item::*text) {
    json sets = json::array();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CSelArray* set = list.GetSet(i);
        json items = json::array();
        for (int j = 0; j < set->GetCount(); ++j) {
            const auto* item = dynamic_cast<const Item*>(set->GetAt(j));
            if (!item)
                continue;
            items.push_back({{nameKey, BytesToJson(item->GetName())},
                             {textKey, BytesToJson(item->*text)}});
        }
        sets.push_back({{"name", BytesToJson(set->GetName())}, {"items", std::move(items)}});
    }
    return sets;
}

template <class Set, class Item>
void setsFromJson(const json& object, const char* listKey, CSetList& list, const char* nameKey,
                  const char* textKey) {
    // A list left out keeps the sets a new document starts with.
    if (!Given(object, listKey))
        return;
    // When the list is given, the new document's sets are dropped first, so the JSON's list
    // replaces them entirely. Missing names and texts read as empty strings.
    list.Clear();
    for (const json& s : ArrayField(object, listKey)) {
        if (!s.is_object())
            throw JsonError(std::string(listKey) + " must hold objects");
        auto set = std::make_shared<Set>(StringField(s, "name", ""));
        for (const json& i : ArrayField(s, "items")) {
            if (!i.is_object())
                throw JsonError(std::string(listKey) + " items must be objects");
            set->Add(std::make_unique<Item>(StringField(i, nameKey, ""), StringField(i, textKey, "")));
        }
        list.Add(set);
    }
}

} // namespace

// The extras are merged into the same object after pattern, response and soundFile, and keep that
// key order in the output.
json TriggerToJson(const CTrigger& trigger) {
    json item = {{"pattern", BytesToJson(trigger.GetName())},
                 {"response", BytesToJson(trigger.m_response)},
                 {"soundFile", BytesToJson(trigger.m_soundFile)}};
    const json extras = TriggerExtrasToJson(trigger.m_extras);
    for (auto it = extras.begin(); it != extras.end(); ++it)
        item[it.key()] = it.value();
    return item;
}

// Only the first problem is reported, prefixed with the trigger's pattern so the faulty item can
// be found. Problems in the extras stop the whole read.
std::unique_ptr<CTrigger> TriggerFromJson(const json& item) {
    auto trigger = std::make_unique<CTrigger>(StringField(item, "pattern", ""),
                                              StringField(item, "response", ""),
                                              StringField(item, "soundFile", ""));
    std::vector<std::string> problems;
    TriggerExtras extras = TriggerExtrasFromJson(item, problems);
    if (!problems.empty())
        throw JsonError("trigger \"" + item.value("pattern", "") + "\": " + problems.front());
    trigger->SetExtras(std::move(extras));
    return trigger;
}

// version is written as given by the caller, not taken from doc.
json WorldListToJson(const CMudDoc& doc, int version) {
    json worlds = json::array();
    // Worlds are written in document order, each with its set names as stored.
    for (const auto& w : doc.m_worlds) {
        worlds.push_back({{"name", BytesToJson(w->m_name)},
                          {"host", BytesToJson(w->m_host)},
                          {"port", w->m_port},
                          {"connectText", BytesToJson(MaskPassword(w->m_connectText))},
                          {"description", BytesToJson(w->m_description)},
                          {"triggerSet", BytesToJson(w->m_triggerSet)},
                          {"macroSet", BytesToJson(w->m_macroSet)},
                          {"aliasSet", BytesToJson(w->m_aliasSet)},
                          {"speedWalkSet", BytesToJson(w->m_speedWalkSet)}});
        // What is printed may end up anywhere: the placeholder shows masked,
        // as on screen, and this mark lets build read the mask back.
        if (NamesPassword(w->m_connectText))
            worlds.back()["passwordInKeychain"] = true;
        // The settings kept beside the world list, for a world that has any.
        if (!w->m_settings.IsDefault())
            worlds.back()["settings"] = WorldSettingsToJson(w->m_settings);
    }
    // Written item by item through TriggerToJson. Entries that are not CTrigger are skipped.
    json triggerSets = json::array();
    for (int i = 0; i < doc.m_triggerSets.GetCount(); ++i) {
        const CSelArray* set = doc.m_triggerSets.GetSet(i);
        json items = json::array();
        for (int j = 0; j < set->GetCount(); ++j) {
            const auto* t = dynamic_cast<const CTrigger*>(set->GetAt(j));
            if (!t)
                continue;
            items.push_back(TriggerToJson(*t));
        }
        triggerSets.push_back({{"name", BytesToJson(set->GetName())}, {"items", std::move(items)}});
    }
    json out;
    out["version"] = version;
    out["speedWalkEnabled"] = doc.m_speedWalkEnabled;
    out["speedWalkPrefix"] = BytesToJson(doc.m_speedWalkPrefix);
    out["stackingEnabled"] = doc.m_stackingEnabled;
    out["stackingChar"] = BytesToJson(doc.m_stackingChar);
    out["worlds"] = std::move(worlds);
    out["triggerSets"] = std::move(triggerSets);
    // Macros and speed walks use key as the item name and aliases use name, matching what
    // WorldListFromJson passes to setsFromJson for the same list.
    out["macroSets"] = setsToJson<CMacro>(doc.m_macroSets, "key", "text", &CMacro::m_text);
    out["aliasSets"] = setsToJson<CAlias>(doc.m_aliasSets, "name", "text", &CAlias::m_text);
    out["speedWalkSets"] =
        setsToJson<CSpeedWalk>(doc.m_speedWalkSets, "key", "text", &CSpeedWalk::m_text);
    // Only when there is more than the empty default set, so the dump of a
    // list without timers is what it always was.
    if (!TimerSetsAreDefault(doc.m_timerSets))
        out["timerSets"] = TimerSetsToJson(doc.m_timerSets);
    return out;
}

// OnNewDocument resets doc first, so the result does not depend on what doc held before.
void WorldListFromJson(const json& in, CMudDoc& doc) {
    if (!in.is_object())
        throw JsonError("the world list must be a JSON object");
    doc.OnNewDocument();
    // Reads a number that must fit in 16 bits: 65535 passes, while 65536 or -1 throws.
    auto word = [&](const char* key, long long fallback) {
        long long v = IntField(in, key, fallback);
        if (v < 0 || v > 0xFFFF)
            throw JsonError(std::string(key) + " must be between 0 and 65535");
        return static_cast<std::uint16_t>(v);
    };
    doc.m_speedWalkEnabled = word("speedWalkEnabled", 0);
    doc.m_speedWalkPrefix = StringField(in, "speedWalkPrefix", "/w");
    doc.m_stackingEnabled = word("stackingEnabled", 0);
    doc.m_stackingChar = StringField(in, "stackingChar", ";");
    // Each world is fully read and checked before AddWorld, so a bad field throws before that
    // world is added. Worlds earlier in the list are already in doc by then.
    for (const json& w : ArrayField(in, "worlds")) {
        if (!w.is_object())
            throw JsonError("worlds must hold objects");
        auto world = std::make_shared<CWorld>();
        world->m_name = StringField(w, "name", "");
        world->m_host = StringField(w, "host", "");
        long long port = IntField(w, "port", 0);
        if (port < 0 || port > 65535)
            throw JsonError("port must be between 0 and 65535");
        world->m_port = static_cast<std::uint16_t>(port);
        world->m_connectText = StringField(w, "connectText", "");
        // Only an explicit true unmasks the text. false or null leaves the connect text as given.
        if (Given(w, "passwordInKeychain")) {
            if (!w["passwordInKeychain"].is_boolean())
                throw JsonError("passwordInKeychain must be true or false");
            if (w["passwordInKeychain"].get<bool>())
                world->m_connectText = UnmaskPassword(world->m_connectText);
        }
        world->m_description = StringField(w, "description", "");
        // Set names default to Default, matching the Default set a new document has.
        world->m_triggerSet = StringField(w, "triggerSet", "Default");
        world->m_macroSet = StringField(w, "macroSet", "Default");
        world->m_aliasSet = StringField(w, "aliasSet", "Default");
        world->m_speedWalkSet = StringField(w, "speedWalkSet", "Default");
        if (Given(w, "settings")) {
            // Given on the command line, a wrong value is refused outright
            // rather than kept aside as a damaged file's would be.
            std::vector<std::string> problems;
            world->m_settings = WorldSettingsFromJson(w["settings"], &problems);
            if (!problems.empty())
                throw JsonError(std::string("settings of world \"") + w.value("name", "") +
                                "\": " + problems.front());
        }
        doc.AddWorld(world);
    }
    // Clearing only when the key is given keeps the new document's Default trigger set otherwise.
    // Given treats null as absent.
    if (Given(in, "triggerSets"))
        doc.m_triggerSets.Clear();
    for (const json& s : ArrayField(in, "triggerSets")) {
        if (!s.is_object())
            throw JsonError("triggerSets must hold objects");
        auto set = std::make_shared<CTriggerArray>(StringField(s, "name", ""));
        for (const json& t : ArrayField(s, "items")) {
            if (!t.is_object())
                throw JsonError("trigger items must be objects");
            set->Add(TriggerFromJson(t));
        }
        doc.m_triggerSets.Add(set);
    }
    setsFromJson<CMacroArray, CMacro>(in, "macroSets", doc.m_macroSets, "key", "text");
    setsFromJson<CAliasArray, CAlias>(in, "aliasSets", doc.m_aliasSets, "name", "text");
    setsFromJson<CSpeedWalkArray, CSpeedWalk>(in, "speedWalkSets", doc.m_speedWalkSets, "key",
                                              "text");
    // Read only when given. TimerSetsFromJson collects problems, and the first one fails the whole
    // read.
    if (Given(in, "timerSets")) {
        std::vector<std::string> problems;
        TimerSetsFromJson(in["timerSets"], doc.m_timerSets, problems);
        if (!problems.empty())
            throw JsonError("timerSets: " + problems.front());
    }
}
