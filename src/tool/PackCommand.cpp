/*
 * Moves a trigger set and its sound files between a world list file and a trigger pack. runPack
 * reads the first argument and hands the rest to runExport or runImport. Each of those has its own
 * Command so its usage errors print the narrower help. Both open the world list as a CMudDoc whose
 * environment routes client messages to a CliUserInterface. They stop if opening fails or
 * IsSaveRefused reports true, then call the trigger pack routine with the document's trigger sets
 * and that UI.
 */
#include "CliUserInterface.h"
#include "Commands.h"

#include "persistence/File.h"
#include "persistence/MudDoc.h"
#include "persistence/TriggerPack.h"

namespace {

int runPack(const std::vector<std::string>& args);

const Command kPack = {
    "pack", "export or import a trigger pack (a trigger set with its sounds)",
    "usage: tarnctl pack export [--overwrite] WORLDLIST SET PACK\n"
    "       tarnctl pack import WORLDLIST PACK --sounds DIR\n\n"
    "export: writes the trigger set SET of the world list file WORLDLIST, with\n"
    "every sound file its triggers name that exists, to the trigger pack PACK.\n"
    "An existing PACK is replaced only with --overwrite.\n\n"
    "import: extracts the sound files of PACK into the folder DIR, points the\n"
    "pack's triggers at them and adds its set to WORLDLIST under a name no set\n"
    "there has, then saves the world list.\n\n"
    "The client's messages go to standard error, one per line.\n\n"
    "Exit status: 0 done, 1 the operation failed or was refused, 2 wrong\n"
    "command line.\n",
    runPack};
const CommandRegistrar packRegistrar(kPack);

int runExport(const std::vector<std::string>& args);
int runImport(const std::vector<std::string>& args);

const Command kExport = {
    "pack export", "",
    "usage: tarnctl pack export [--overwrite] WORLDLIST SET PACK\n\n"
    "Writes the trigger set SET of the world list file WORLDLIST, with every\n"
    "sound file its triggers name that exists, to the trigger pack PACK. An\n"
    "existing PACK is replaced only with --overwrite. The client's messages go\n"
    "to standard error, one per line.\n\n"
    "Exit status: 0 written, 1 the export failed or was refused, 2 wrong\n"
    "command line.\n",
    runExport};

const Command kImport = {
    "pack import", "",
    "usage: tarnctl pack import WORLDLIST PACK --sounds DIR\n\n"
    "Extracts the sound files of the trigger pack PACK into the folder DIR,\n"
    "points the pack's triggers at them and adds its set to the world list file\n"
    "WORLDLIST under a name no set there has, then saves the world list. The\n"
    "client's messages go to standard error, one per line.\n\n"
    "Exit status: 0 imported and saved, 1 the import or the save failed, 2\n"
    "wrong command line.\n",
    runImport};

int runPack(const std::vector<std::string>& args) {
    // With no subcommand there is nothing to dispatch. Each branch passes on the arguments without
    // their first element.
    if (args.empty())
        return UsageError(kPack, "export or import is needed");
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "export")
        return runExport(rest);
    if (args[0] == "import")
        return runImport(rest);
    return UsageError(kPack, "unknown pack command " + args[0]);
}

bool plainArguments(const std::vector<std::string>& args) {
    // Empty arguments and any starting with '-' are rejected, so an unknown or misplaced option
    // reaches UsageError instead of being taken as a file or set name.
    for (const auto& a : args)
        if (a.empty() || a[0] == '-')
            return false;
    return true;
}

int runExport(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    // --overwrite is recognised only as the very first argument; anywhere else plainArguments
    // rejects it.
    bool overwrite = !args.empty() && args[0] == "--overwrite";
    if (overwrite)
        args.erase(args.begin());
    if (args.size() != 3 || !plainArguments(args))
        return UsageError(kExport, "a world list, a set name and a pack file are needed");
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    if (!doc.OnOpenDocument(args[0]) || doc.IsSaveRefused())
        return 1;
    // This check runs after the world list has been opened, so a bad world list is reported first.
    // The refusal is told through ui, like the client's own messages.
    if (FileExists(args[2]) && !overwrite) {
        ui.message("Export Canceled.");
        return 1;
    }
    return ExportTriggerPackFile(doc.m_triggerSets, args[1], args[2], ui) ? 0 : 1;
}

int runImport(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    std::string sounds;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // --sounds may stand anywhere, and the last one given wins. A trailing --sounds with no
        // value stays in args, where plainArguments rejects it.
        if (given[i] == "--sounds" && i + 1 < given.size())
            sounds = given[++i];
        else
            args.push_back(given[i]);
    }
    if (args.size() != 2 || sounds.empty() || !plainArguments(args))
        return UsageError(kImport, "a world list, a pack file and --sounds DIR are needed");
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    if (!doc.OnOpenDocument(args[0]) || doc.IsSaveRefused())
        return 1;
    if (!ImportTriggerPackFile(doc.m_triggerSets, args[1], sounds, ui))
        return 1;
    // The import changed the trigger sets in memory, so the document is marked modified before
    // being saved over the same world list path. A failed save gives status 1.
    doc.SetModifiedFlag();
    return doc.OnSaveDocument(args[0]) ? 0 : 1;
}

} // namespace
