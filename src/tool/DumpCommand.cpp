/*
 * Registers the tarnctl dump command: it reads its arguments, opens the profile that supplies
 * legacy macros, loads the world list into a CMudDoc through OnOpenDocument, and prints it as
 * JSON. Messages shown while loading go to standard error through CliUserInterface. The version
 * the file was loaded from is passed to WorldListToJson beside the document.
 */
#include "CliUserInterface.h"
#include "Commands.h"
#include "Json.h"
#include "WorldListJson.h"

#include "shell/Profile.h"
#include "shell/ProfileLocation.h"

#include <cstdio>

namespace {

int run(const std::vector<std::string>& args);

const Command kDump = {
    "dump", "print a world list file as JSON",
    "usage: tarnctl dump FILE [--profile INI]\n\n"
    "Loads the world list FILE as the client would and prints it as JSON on\n"
    "standard output. Every message loading shows (upgrades, repairs) goes to\n"
    "standard error, one per line, in order. Old files (before the trigger and\n"
    "macro sets) take their macros from the profile section MACROS of the\n"
    "client's settings file, or of INI when --profile is given.\n\n"
    "A world whose settings in the settings file beside the world list\n"
    "(FILE.json) differ from the defaults shows them as \"settings\": \"tls\"\n"
    "(connect with TLS), \"tlsUnknown\" (the TLS setting could not be read),\n"
    "\"trustedCertificate\" (the SHA-256 fingerprint of a certificate trusted\n"
    "for it) with \"trustedHost\" and \"trustedPort\" (the address it is trusted\n"
    "for), \"timerSet\" (the world's timer set), \"variables\" (its variables,\n"
    "name and text) and any keys this version does not know. A trigger whose\n"
    "settings there differ from the defaults shows them beside its pattern:\n"
    "\"match\" (\"regex\" for a regular expression), \"caseSensitive\", \"gag\",\n"
    "\"highlightForeground\" and \"highlightBackground\" (a palette number 0-15\n"
    "or \"#RRGGBB\"), \"highlightWholeLine\", \"substitute\", \"substitution\",\n"
    "\"stop\", \"setVariable\" and \"variableValue\".\n\n"
    "The timer sets, when there is more than the empty \"Default\", are\n"
    "\"timerSets\": each a \"name\" and \"timers\", a timer being \"name\",\n"
    "\"interval\" (seconds, in tenths from 0.1 to 86400), \"repeat\" (false: once\n"
    "after connecting), \"commands\" (one a line) and \"enabled\". Their texts\n"
    "and the variables' are UTF-8, as in the settings file.\n\n"
    "A connect text that names the world's password (@{password}, kept in the\n"
    "keychain) shows ******** in its place and the world is marked\n"
    "\"passwordInKeychain\": true, which build reads back.\n\n"
    "Exit status: 0 loaded, 1 the file cannot be loaded (missing, damaged, or\n"
    "written by a newer version), 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kDump);

int run(const std::vector<std::string>& args) {
    std::string file, profilePath;
    // Arguments may come in any order: "--profile" takes the next one as its value, any other
    // leading '-' is an error, the first plain one is the file and a second is an error. Example:
    // "a.wl --profile x.ini" gives file a.wl and profile x.ini.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--profile") {
            // A "--profile" as the last argument has no value to take.
            if (i + 1 == args.size())
                return UsageError(kDump, "--profile needs a file");
            // The pre-increment skips the value, so the loop does not read it as the file.
            profilePath = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return UsageError(kDump, "unknown option " + args[i]);
        } else if (file.empty()) {
            file = args[i];
        } else {
            return UsageError(kDump, "unexpected argument " + args[i]);
        }
    }
    if (file.empty())
        return UsageError(kDump, "a world list file is needed");
    if (profilePath.empty())
        profilePath = ProfilePath("tarn32");
    Profile profile(profilePath);
    CliUserInterface ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    // profile is declared before doc, so it is destroyed after doc and the captured reference
    // stays valid for as long as doc can call it.
    env.legacyMacro = [&profile](const std::string& key) {
        return profile.GetProfileString("MACROS", key, "");
    };
    CMudDoc doc(env);
    // A failed open exits with 1 and prints no JSON.
    if (!doc.OnOpenDocument(file))
        return 1;
    // A document that opened but reports IsSaveRefused also exits with 1, with no JSON printed.
    if (doc.IsSaveRefused())
        return 1;
    PrintJson(WorldListToJson(doc, doc.LoadedVersion()));
    return 0;
}

} // namespace
