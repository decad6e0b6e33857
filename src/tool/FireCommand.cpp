#include "CliUserInterface.h"
#include "Commands.h"
#include "Json.h"

#include "model/Trigger.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kFire = {
    "fire", "fire triggers over a text and show what they answer",
    "usage: tarnctl fire < input.json\n\n"
    "Input: {\"triggers\":[{\"pattern\":..,\"response\":..,\"soundFile\":..}],\"text\":..}\n"
    "Fires each trigger, in order, over the text once, as the client does with\n"
    "a block of server text, with trigger sounds switched on. Prints\n"
    "{\"answers\":[one per trigger, \"\" when it answered nothing],\n"
    " \"sounds\":[paths it would play, in order],\"errors\":[texts it would show]}\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kFire);

int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kFire, "unexpected arguments");
    CliUserInterface ui(false);
    FireContext ctx{ui, true};
    json answers = json::array();
    try {
        json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        std::string text = StringField(in, "text", "");
        for (const json& t : ArrayField(in, "triggers")) {
            if (!t.is_object())
                throw JsonError("triggers must hold objects");
            CTrigger trigger(StringField(t, "pattern", ""), StringField(t, "response", ""),
                             StringField(t, "soundFile", ""));
            answers.push_back(BytesToJson(trigger.Fire(text.c_str(), ctx)));
        }
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl fire: %s\n", e.what());
        return 1;
    }
    json sounds = json::array();
    for (const auto& s : ui.sounds)
        sounds.push_back(BytesToJson(s));
    json errors = json::array();
    for (const auto& m : ui.messages)
        errors.push_back(BytesToJson(m));
    PrintJson({{"answers", answers}, {"sounds", sounds}, {"errors", errors}});
    return 0;
}

} // namespace
