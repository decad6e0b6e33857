/*
 * Registers the tarnctl build command, which parses a world list from JSON on standard input into
 * a fresh CMudDoc and saves it to the one file named on the command line. Messages from the
 * document go through a CliUserInterface, which prints them to standard error.
 */
#include "CliUserInterface.h"
#include "Commands.h"
#include "Json.h"
#include "WorldListJson.h"

#include <cstdio>

namespace {

int run(const std::vector<std::string>& args);

const Command kBuild = {
    "build", "write a world list file from JSON",
    "usage: tarnctl build FILE < worldlist.json\n\n"
    "Reads a world list as JSON on standard input (the shape `tarnctl dump`\n"
    "prints; missing fields take the client's defaults, and a missing set list\n"
    "is the Default set of a new world list) and writes it to FILE\n"
    "as a version 9 world list. The file is replaced only when the whole new\n"
    "file is written; malformed JSON writes nothing. The worlds' \"settings\"\n"
    "(their timer set and variables among them) and the \"timerSets\" go to the\n"
    "settings file beside it, FILE.json (written when there are any, or when\n"
    "that file exists), and so do the triggers' settings beyond pattern,\n"
    "response and sound (\"match\", \"gag\", ...: see `tarnctl dump`); a timer\n"
    "that cannot be read refuses the whole input.\n\n"
    "Exit status: 0 written, 1 bad JSON or the file cannot be written, 2 wrong\n"
    "command line.\n",
    run};
const CommandRegistrar registrar(kBuild);

int run(const std::vector<std::string>& args) {
    // Example: no argument, two arguments, an empty name or a name starting with '-' such as "-o"
    // all end in UsageError, exit status 2.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return UsageError(kBuild, args.empty() ? "an output file is needed" : "unexpected arguments");
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    try {
        WorldListFromJson(ReadJsonFromStdin(), doc);
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl build: %s\n", e.what());
        return 1;
    }
    // Repair before writing, so the file holds the default sets it must.
    doc.RepairContents();
    // A false from OnSaveDocument becomes exit status 1.
    return doc.OnSaveDocument(args[0]) ? 0 : 1;
}

} // namespace
