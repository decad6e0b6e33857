#include "CliUserInterface.h"
#include "Commands.h"
#include "Json.h"
#include "WorldListJson.h"

#include <cstdio>

namespace {

int run(const std::vector<std::string>& args);

const Command kDump = {
    "dump", "print a world list file as JSON",
    "usage: tarnctl dump FILE\n\n"
    "Loads the world list FILE as the client would and prints it as JSON on\n"
    "standard output. Every message loading shows (upgrades, repairs) goes to\n"
    "standard error, one per line, in order. Old files (before the trigger and\n"
    "macro sets) take their macros from the profile section MACROS of the\n"
    "client's settings file.\n\n"
    "Exit status: 0 loaded, 1 the file cannot be loaded (missing, damaged, or\n"
    "written by a newer version), 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kDump);

int run(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        return UsageError(kDump, args.empty() ? "a world list file is needed" : "unexpected arguments");
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    if (!doc.OnOpenDocument(args[0]))
        return 1;
    if (doc.IsSaveRefused())
        return 1;
    PrintJson(WorldListToJson(doc, doc.LoadedVersion()));
    return 0;
}

} // namespace
