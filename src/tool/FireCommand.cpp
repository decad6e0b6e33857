/*
 * Replays server text through a set of triggers and prints, as JSON, what they would send, play
 * and report. The input is read and checked first. The triggers are then built into one array in
 * input order. Next a store, a text output and an incoming pipeline are chained, and each block
 * passes through the pipeline with that array and the fire context. The user-interface object
 * collects sounds and messages along the way. The lines the store ends up holding become the
 * "shown" list, which is printed only when some trigger alters lines.
 */
#include "CliUserInterface.h"
#include "Commands.h"
#include "Json.h"
#include "ShownLines.h"
#include "WorldListJson.h"

#include "connection/IncomingPipeline.h"
#include "connection/StoreOutput.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "display/LineShape.h"
#include "model/Trigger.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kFire = {
    "fire", "fire triggers over server text and show what they answer",
    "usage: tarnctl fire < input.json\n\n"
    "Input: {\"triggers\":[{\"pattern\":..,\"response\":..,\"soundFile\":..,\n"
    "                      \"match\":\"words\" or \"regex\",\"caseSensitive\":..,\n"
    "                      \"stop\":.., \"gag\":.., \"highlightForeground\":..,\n"
    "                      \"highlightBackground\":..,\"highlightWholeLine\":..,\n"
    "                      \"substitute\":..,\"substitution\":.., and the other keys\n"
    "                      `tarnctl dump` shows}],\n"
    "        \"text\":.. or \"blocks\":[..], \"charset\":..}\n"
    "Fires the triggers, in order, as a world window does with each block of\n"
    "server text it receives (\"text\" is one block), with trigger sounds\n"
    "switched on. A line that arrives in several blocks is read again from\n"
    "its start with each, and each match on it answers once: with the block\n"
    "where its last word arrived. \"charset\" (\"auto\", \"utf-8\",\n"
    "\"windows-1252\" or \"7bit\"; without it 7-bit) says how words are read:\n"
    "outside 7-bit, Unicode spaces and punctuation such as curly quotes also\n"
    "separate words, and letters compare without regard to case. A \"regex\"\n"
    "trigger is a regular expression, searched on each line (colour codes\n"
    "removed) and on a prompt without a line end; %1..%9 and %{name} in its\n"
    "response are its groups. A \"stop\" trigger that matches a line keeps\n"
    "the triggers after it from that line.\n"
    "A trigger may gag its line (true: not shown), highlight the matched text\n"
    "or with \"highlightWholeLine\" the whole line (a palette entry 0-15 or\n"
    "\"#rrggbb\" for text and background), or with \"substitute\" show the\n"
    "matched text as the \"substitution\" (%1.. filled in).\n"
    "Prints {\"answers\":[for each block, the commands it sends, one per match],\n"
    " \"sounds\":[paths it would play, in order],\"errors\":[texts it would show],\n"
    " and when a trigger changes lines \"shown\":[each line as the window would\n"
    " show it (gagged lines absent, substitutions made): {\"text\":..,\n"
    " \"colours\":[{\"from\":..,\"to\":..,\"foreground\":\"#rrggbb\",\n"
    " \"background\":\"#rrggbb\"}] for what is not light grey on black}]}\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kFire);

int run(const std::vector<std::string>& args) {
    // The command takes everything from standard input, so any argument at all is reported through
    // UsageError.
    if (!args.empty())
        return UsageError(kFire, "unexpected arguments");
    CliUserInterface ui(false);
    FireContext ctx{ui, true};
    json answers = json::array();
    json shown;
    bool changesLines = false;
    try {
        json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        // Giving both keys is rejected rather than letting one win. With neither key, a single
        // block holding the "text" fallback is fed, so "answers" still gets one entry.
        if (in.contains("text") && in.contains("blocks"))
            throw JsonError("give \"text\" or \"blocks\", not both");
        std::vector<std::string> blocks;
        if (in.contains("blocks")) {
            for (const json& block : ArrayField(in, "blocks"))
                blocks.push_back(JsonToBytes(block, "blocks"));
        } else {
            blocks.push_back(StringField(in, "text", ""));
        }
        CTriggerArray set("Fire");
        for (const json& t : ArrayField(in, "triggers")) {
            if (!t.is_object())
                throw JsonError("triggers must hold objects");
            auto trigger = TriggerFromJson(t);
            // The trigger's extras are read before the trigger is moved into the set, because
            // after the move this variable no longer owns it. Once one trigger changes lines the
            // flag stays true, and ChangesLine is not called for the rest.
            changesLines = changesLines || ChangesLine(trigger->m_extras);
            set.Add(std::move(trigger));
        }
        SessionCharset charset(CharsetField(in));
        TextSettings settings;
        settings.charset = charset.Mode();
        StoreOutput store(settings);
        TextOutput output(store, ui);
        IncomingPipeline pipeline(output);
        // The pipeline is given the address of charset. It is declared earlier in this scope, so
        // it is still alive for every block handled below.
        pipeline.SetCharset(&charset);
        for (const std::string& block : blocks) {
            // Each block gets its own array, empty when nothing answered, so answers[i] lines up
            // with blocks[i].
            json sent = json::array();
            for (const std::string& command : pipeline.HandleBlock(block, &set, ctx))
                sent.push_back(BytesToJson(command));
            answers.push_back(std::move(sent));
        }
        // Built after the last block, so it reflects the store's final contents. It is computed
        // even when "shown" will not be printed.
        shown = ShownLinesJson(store.Buffer(), charset.Mode());
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl fire: %s\n", e.what());
        return 1;
    }
    // Sounds and messages are gathered by ui during the HandleBlock calls. They are copied out
    // only after all blocks, in the order ui holds them.
    json sounds = json::array();
    for (const auto& s : ui.sounds)
        sounds.push_back(BytesToJson(s));
    json errors = json::array();
    for (const auto& m : ui.messages)
        errors.push_back(BytesToJson(m));
    json out = {{"answers", answers}, {"sounds", sounds}, {"errors", errors}};
    if (changesLines)
        out["shown"] = std::move(shown);
    PrintJson(out);
    return 0;
}

} // namespace
