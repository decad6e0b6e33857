/*
 * Runs typed command lines through the command pipeline, as a world window would, and prints the
 * bytes sent and the text shown. The input's aliases and speedwalks become sets owned by run. A
 * CommandContext points at those sets and carries the remaining settings. RunCommand is then
 * called once per command, in order, and each outcome is appended to the two results.
 */
#include "Commands.h"
#include "Json.h"

#include "connection/CommandPipeline.h"
#include "model/Rules.h"

#include <cstdio>
#include <memory>
#include <optional>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kSend = {
    "send", "run commands through aliases, stacking and speedwalks",
    "usage: tarnctl send < input.json\n\n"
    "Input: {\"commands\":[..],\"world\":true,\"connected\":true,\"localEcho\":1,\n"
    "        \"aliases\":[{\"name\":..,\"text\":..}],\n"
    "        \"stackingEnabled\":0,\"stackingChar\":\";\",\n"
    "        \"speedWalkEnabled\":0,\"speedWalkPrefix\":\"/w\",\n"
    "        \"speedWalks\":[{\"key\":..,\"text\":..}],\"charset\":..}\n"
    "Runs each command, in order, as a world window does with a typed line:\n"
    "alias translation, command stacking, speedwalk expansion, local echo,\n"
    "sending. \"world\" false is a window without a current world (no aliases,\n"
    "no speedwalks); \"speedWalks\" null is a world whose speedwalk set is\n"
    "missing. \"charset\" (\"auto\", \"utf-8\", \"windows-1252\" or \"7bit\"; without\n"
    "it 7-bit) is the connection's: outside 7-bit, commands are UTF-8 and an\n"
    "alias word folds Unicode letters and also ends at a Unicode space or\n"
    "punctuation mark. Prints {\"sent\":all bytes queued for the server,\n"
    "\"shown\":all text shown in the output}.\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kSend);

template <class Set, class Item>
std::optional<Set> ReadSet(const json& in, const char* key, const char* nameKey) {
    auto it = in.find(key);
    if (it != in.end() && it->is_null())
        return std::nullopt;
    Set set;
    for (const json& entry : ArrayField(in, key)) {
        if (!entry.is_object())
            throw JsonError(std::string(key) + " must hold objects");
        set.Add(std::make_unique<Item>(StringField(entry, nameKey, ""),
                                       StringField(entry, "text", "")));
    }
    return set;
}

int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kSend, "unexpected arguments");
    std::string sent, shown;
    try {
        const json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        const auto aliases = ReadSet<CAliasArray, CAlias>(in, "aliases", "name");
        const auto walks = ReadSet<CSpeedWalkArray, CSpeedWalk>(in, "speedWalks", "key");

        CommandContext context;
        // "world" defaults to 1; IntField turns true and false into 1 and 0.
        context.hasWorld = IntField(in, "world", 1) != 0;
        // The context holds addresses into the optionals, which stay in scope until the command
        // loop ends. A null set leaves a null pointer.
        context.aliases = aliases ? &*aliases : nullptr;
        context.speedWalks = walks ? &*walks : nullptr;
        context.settings.stackingEnabled = IntField(in, "stackingEnabled", 0) != 0;
        context.settings.stackingChar = StringField(in, "stackingChar", ";");
        context.settings.speedWalkEnabled = IntField(in, "speedWalkEnabled", 0) != 0;
        context.settings.speedWalkPrefix = StringField(in, "speedWalkPrefix", "/w");
        context.localEcho = IntField(in, "localEcho", 1) != 0;
        context.connected = IntField(in, "connected", 1) != 0;
        context.charset = CharsetField(in);

        for (const json& command : ArrayField(in, "commands")) {
            const CommandOutcome outcome = RunCommand(JsonToBytes(command, "commands"), context);
            // Shown text from every command is joined with no separator, and so are the queued
            // bytes, giving one stream of each.
            for (const std::string& text : outcome.shown)
                shown += text;
            sent += outcome.queued;
        }
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl send: %s\n", e.what());
        return 1;
    }
    PrintJson({{"sent", BytesToJson(sent)}, {"shown", BytesToJson(shown)}});
    return 0;
}

} // namespace
