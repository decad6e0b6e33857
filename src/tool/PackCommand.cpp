#include "CliUserInterface.h"
#include "Commands.h"

#include "persistence/File.h"
#include "persistence/MudDoc.h"
#include "persistence/TriggerPack.h"

namespace {

int runExport(const std::vector<std::string>& args);
int runImport(const std::vector<std::string>& args);

const Command kExport = {
    "pack-export", "write a trigger set and its sounds to a trigger pack",
    "usage: tarnctl pack-export [--overwrite] WORLDLIST SET PACK\n\n"
    "Writes the trigger set SET of the world list file WORLDLIST, with every\n"
    "sound file its triggers name that exists, to the trigger pack PACK. An\n"
    "existing PACK is replaced only with --overwrite. The client's messages go\n"
    "to standard error, one per line.\n\n"
    "Exit status: 0 written, 1 the export failed or was refused, 2 wrong\n"
    "command line.\n",
    runExport};
const CommandRegistrar exportRegistrar(kExport);

const Command kImport = {
    "pack-import", "add the trigger set of a trigger pack to a world list",
    "usage: tarnctl pack-import WORLDLIST PACK SOUNDS\n\n"
    "Extracts the sound files of the trigger pack PACK into the folder SOUNDS,\n"
    "points the pack's triggers at them and adds its set to the world list file\n"
    "WORLDLIST under a name no set there has, then saves the world list. The\n"
    "client's messages go to standard error, one per line.\n\n"
    "Exit status: 0 imported and saved, 1 the import or the save failed, 2\n"
    "wrong command line.\n",
    runImport};
const CommandRegistrar importRegistrar(kImport);

bool plainArguments(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a.empty() || a[0] == '-')
            return false;
    return true;
}

int runExport(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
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
    if (FileExists(args[2]) && !overwrite) {
        ui.message("Export Canceled.");
        return 1;
    }
    return ExportTriggerPackFile(doc.m_triggerSets, args[1], args[2], ui) ? 0 : 1;
}

int runImport(const std::vector<std::string>& args) {
    if (args.size() != 3 || !plainArguments(args))
        return UsageError(kImport, "a world list, a pack file and a sounds folder are needed");
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    CMudDoc doc(env);
    if (!doc.OnOpenDocument(args[0]) || doc.IsSaveRefused())
        return 1;
    if (!ImportTriggerPackFile(doc.m_triggerSets, args[1], args[2], ui))
        return 1;
    doc.SetModifiedFlag();
    return doc.OnSaveDocument(args[0]) ? 0 : 1;
}

} // namespace
