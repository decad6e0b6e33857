/*
 * Carries a trigger set's extras, the things a pack cannot hold, in a JSON file beside the pack.
 * WriteTriggerPackExtras runs after the pack is written: it lists each trigger whose extras differ
 * from the defaults, asks the user, and then either writes the entries under a "triggers" key or
 * removes a file left there earlier. ReadTriggerPackExtras runs after the set has been read from
 * the pack: it reads the whole file, checks its nesting depth, parses it and hands the "triggers"
 * value to ApplyTriggerEntries, telling the user of anything that could not be read.
 */
#include "persistence/TriggerPackExtras.h"

#include "base/UserInterface.h"
#include "editors/FieldText.h"
#include "gamedata/Gmcp.h"
#include "model/Trigger.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/TriggerExtrasFile.h"
#include "persistence/WorldSettingsFile.h"

#include <nlohmann/json.hpp>

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

// What a trigger does that a pack cannot carry, for the question.
std::string Describe(const TriggerExtras& e) {
    std::string out;
    // Joins the names with commas, so a trigger that gags and stops reads "gag, stop".
    auto add = [&](const char* what) {
        if (!out.empty())
            out += ", ";
        out += what;
    };
    if (e.kind == TriggerMatchKind::RegularExpression)
        add("regular expression");
    if (e.caseSensitive)
        add("case sensitive");
    if (e.gag)
        add("gag");
    // Highlight colours and the whole-line flag are both named once, as "highlight".
    if (e.Highlights() || e.highlightWholeLine)
        add("highlight");
    if (e.substitute || !e.substitution.empty())
        add("substitute");
    if (e.stop)
        add("stop");
    if (!e.setVariable.empty() || !e.variableValue.empty())
        add("set variable");
    return out;
}

std::string ReadAll(const std::string& path) {
    CFile file(path, CFile::Read);
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t got = file.read(buffer, sizeof buffer);
        text.append(buffer, got);
        // A short read marks the end; a 70000-byte file takes a full 65536-byte read, then one of
        // 4464.
        if (got < sizeof buffer)
            return text;
    }
}

} // namespace

std::string TriggerPackExtrasPath(const std::string& packPath) { return packPath + ".json"; }

bool WriteTriggerPackExtras(const CSelArray& set, const std::string& packPath,
                            UserInterface& ui) {
    const std::string path = TriggerPackExtrasPath(packPath);
    // When the set is not a CTriggerArray, the loop never runs and the list stays empty, so the
    // early return is taken before the dereference below.
    const auto* triggers = dynamic_cast<const CTriggerArray*>(&set);
    std::string list;
    for (int i = 0; triggers && i < triggers->GetCount(); ++i) {
        const CTrigger* t = triggers->GetTrigger(i);
        if (t && !t->m_extras.IsDefault())
            list += "\n\u2022 " + ShownText(t->GetName()) + ": " + Describe(t->m_extras);
    }
    // The user is asked only when some trigger has extras; an empty list or a cancel both end here
    // with success, since nothing was wanted.
    if (list.empty() ||
        !ui.askOkCancel("A trigger pack cannot carry what these triggers do beyond their "
                        "pattern, response and sound:" +
                        list + "\n\nWrite it beside the pack, as " + path +
                        "? Importing the pack reads it back from there.")) {
        if (FileExists(path))
            std::remove(path.c_str());
        return true;
    }
    json file = json::object();
    file["triggers"] = TriggerEntriesToJson(*triggers);
    const std::string text = file.dump(2) + "\n";
    try {
        AtomicFileWriter writer(path);
        writer.file().write(text.data(), text.size());
        writer.commit();
    } catch (const CFileException& e) {
        ui.message("The pack was written, but not what its triggers do beyond it:\n" +
                   FileErrorMessage(e.m_cause, path));
        return false;
    }
    return true;
}

void ReadTriggerPackExtras(CTriggerArray& set, const std::string& packPath, UserInterface& ui) {
    const std::string path = TriggerPackExtrasPath(packPath);
    if (!FileExists(path))
        return;
    const char* lead = "The triggers are imported as the pack has them: ";
    std::string text;
    try {
        text = ReadAll(path);
    } catch (const CFileException& e) {
        ui.message(lead + FileErrorMessage(e.m_cause, path));
        return;
    }
    // Measured on the raw text, so a file nested too deeply never reaches the parser.
    if (JsonDepth(text) > kMaxWorldSettingsDepth) {
        ui.message(lead + path + " is nested too deeply to be read.");
        return;
    }
    // With exceptions off, malformed JSON yields a discarded value rather than throwing.
    const json file = json::parse(text, nullptr, false);
    auto triggers = file.is_object() ? file.find("triggers") : file.end();
    if (file.is_discarded() || !file.is_object() || triggers == file.end()) {
        ui.message(lead + path + " is not what an export writes beside a pack.");
        return;
    }
    std::vector<std::string> problems;
    // The count of matched entries is not used; only the problems are reported.
    ApplyTriggerEntries(*triggers, set, problems);
    if (problems.empty())
        return;
    std::string list;
    for (const std::string& p : problems)
        list += "\n\u2022 " + p;
    ui.message("Some of what " + path + " holds for the triggers cannot be read:" + list +
               "\n\nThose values are left at their defaults.");
}
