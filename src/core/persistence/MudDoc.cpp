/*
 * Loads, saves and repairs the world list document. Opening reads the file through FileSource and
 * CArchive into Serialize, then reads the settings file beside it. Saving writes Serialize's
 * output through an AtomicFileWriter and commits it, and only then writes the settings file.
 * Serialize reads fields by file version and fills in defaults for what older versions lack. Both
 * directions end in RepairContents, which restores the Default alias, trigger and macro sets, ten
 * macros, and valid set names on each world. A file from a newer version sets m_refusedNewer,
 * after which saves of the list and of its settings are refused.
 */
#include "persistence/MudDoc.h"

#include "persistence/Archive.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/TimerSetsJson.h"
#include "persistence/WorldSettingsFile.h"
#include "base/UserInterface.h"

#include <cerrno>
#include <optional>

CMudDoc::CMudDoc(Environment env) : m_env(std::move(env)) {}

void CMudDoc::message(const std::string& text) const {
    if (m_env.ui)
        m_env.ui->message(text);
}

// Leaves one default timer set in place and resets the command settings to the values the header
// starts them with. The path, m_refusedNewer and the help level are left as they were.
void CMudDoc::clear() {
    m_worlds.clear();
    m_triggerSets.Clear();
    m_macroSets.Clear();
    m_aliasSets.Clear();
    m_speedWalkSets.Clear();
    m_timerSets.Clear();
    EnsureDefaultTimerSet(m_timerSets);
    m_speedWalkEnabled = 0;
    m_stackingEnabled = 0;
    m_stackingChar = ";";
    m_speedWalkPrefix = "/w";
}

bool CMudDoc::OnNewDocument() {
    clear();
    m_path.clear();
    m_modified = false;
    m_aliasSets.Add(std::make_unique<CAliasArray>("Default"));
    m_triggerSets.Add(std::make_unique<CTriggerArray>("Default"));
    auto macros = std::make_unique<CMacroArray>("Default");
    macros->FillWithKeys();
    m_macroSets.Add(std::move(macros));
    auto walks = std::make_unique<CSpeedWalkArray>("Default");
    walks->FillWithDefaults();
    m_speedWalkSets.Add(std::move(walks));
    return true;
}

bool CMudDoc::OnOpenDocument(const std::string& path) {
    // Starts out modified, so a failed load, which returns from a catch, leaves the document
    // marked; each successful path clears the flag.
    m_modified = true;
    try {
        CFile file(path, CFile::Read);
        // An empty file loads as an empty list: nothing is deserialized, and only the world
        // settings are read.
        if (file.size() == 0) {
            m_modified = false;
            loadWorldSettings(path);
            return true;
        }
        FileSource source(file);
        CArchive ar(source, path);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        // Every failure empties the document, so a half-read list never stays in memory.
        clear();
        // The causes a damaged or foreign file produces; anything else is a
        // failure of the load itself.
        bool format = e.m_cause == ArchiveEndOfFile || e.m_cause == ArchiveBadIndex ||
                      e.m_cause == ArchiveBadClass || e.m_cause == ArchiveBadSchema;
        message(format ? "Unexpected file format." : "Failed to open document.");
        return false;
    } catch (const CFileException& e) {
        clear();
        message(FileErrorMessage(e.m_cause, path));
        return false;
    } catch (const std::bad_alloc&) {
        clear();
        message("Failed to open document.");
        return false;
    }
    m_modified = false;
    // After a newer-version refusal, the worlds are empty, so the settings file beside the list is
    // not read into them.
    if (!m_refusedNewer)
        loadWorldSettings(path);
    return true;
}

void CMudDoc::loadWorldSettings(const std::string& path) {
    if (auto problem = LoadWorldSettings(path, m_worlds, m_settingsFile, &m_triggerSets,
                                         &m_timerSets))
        message(*problem);
}

std::optional<std::string> CMudDoc::saveWorldSettings(const std::string& path) {
    std::string keptAs;
    if (auto problem = SaveWorldSettings(path, m_worlds, m_settingsFile, &keptAs,
                                         &m_triggerSets, &m_timerSets))
        return problem;
    if (!keptAs.empty() && m_env.ui)
        m_env.ui->notice("The damaged world settings file was kept as " + keptAs + ".");
    return std::nullopt;
}

bool CMudDoc::OnSaveDocument(const std::string& path) {
    if (auto failure = SaveTo(path)) {
        message(*failure);
        return false;
    }
    return true;
}

std::optional<std::string> CMudDoc::SaveTo(const std::string& path) {
    if (m_refusedNewer) {
        // The file on disk was written by a newer version; this run holds
        // none of it, so writing now would destroy it.
        if (!m_toldSaveRefused) {
            m_toldSaveRefused = true;
            message("The world list was not saved: " + path +
                    " was written by a newer version of Tarn32 and is kept unchanged.");
        }
        return std::nullopt;
    }
    // A file that cannot be made, or not put in the place of the old one (a
    // folder of that name, say), is told by its cause with the path, as
    // loading does; what fails while the new file is written is a failure of
    // the save.
    std::optional<AtomicFileWriter> writer;
    try {
        writer.emplace(path);
    } catch (const CFileException& e) {
        return FileErrorMessage(e.m_cause, path);
    }
    try {
        {
            FileSink sink(writer->file());
            CArchive ar(sink, path);
            Serialize(ar);
            ar.Flush();
        }
        writer->finishWriting();
    } catch (const std::exception&) {
        return std::string("Failed to save document.");
    }
    try {
        writer->commit();
    } catch (const CFileException& e) {
        return FileErrorMessage(e.m_cause, path);
    }
    // The world list is safe by now; its settings file follows it.
    if (auto problem = saveWorldSettings(path))
        return problem;
    m_modified = false;
    return std::nullopt;
}

bool CMudDoc::DoSave() { return OnSaveDocument(m_path); }

bool CMudDoc::SaveSettingsNow() {
    // Refused when there is no path to put the settings file beside, or after a newer-version
    // refusal.
    if (m_path.empty() || m_refusedNewer)
        return false;
    if (auto problem = saveWorldSettings(m_path)) {
        message(*problem);
        return false;
    }
    return true;
}

void CMudDoc::fillMacrosFromProfile(CMacroArray& set) const {
    // Keys F1 to F10. Without legacyMacro, all ten texts stay empty.
    std::string texts[10];
    for (int i = 0; i < 10; ++i)
        if (m_env.legacyMacro)
            texts[i] = m_env.legacyMacro("F" + std::to_string(i + 1));
    set.FillWithKeys(texts);
}

namespace {

void readSetList(CArchive& ar, CSetList& list) { list.Serialize(ar); }

void readWorlds(CArchive& ar, std::vector<std::shared_ptr<CWorld>>& worlds) {
    std::uint32_t count = ar.ReadCount();
    std::vector<std::shared_ptr<CWorld>> read;
    // The reserve is capped at 4096, so a large count read from the file allocates nothing up
    // front; more worlds still fit as the vector grows.
    read.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto object = ar.ReadObject(&CWorld::classCWorld);
        // A null entry carries no world; nobody could use it.
        if (object)
            read.push_back(std::static_pointer_cast<CWorld>(std::move(object)));
    }
    // Assigned only after every entry is read, so a throw partway through leaves worlds as they
    // were.
    worlds = std::move(read);
}

} // namespace

void CMudDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Stores always write kVersion, so the writes below must follow the version 9 read order
        // field by field.
        ar.WriteWord(kVersion);
        WriteObjectArray(ar, m_worlds);
        m_triggerSets.Serialize(ar);
        m_macroSets.Serialize(ar);
        m_aliasSets.Serialize(ar);
        ar.WriteWord(m_speedWalkEnabled);
        ar.WriteString(m_speedWalkPrefix);
        ar.WriteWord(m_stackingEnabled);
        // This 3 is read back as the help-notice level, so a file saved here does not open help
        // topic 20 on its next load, which happens only below level 3.
        ar.WriteWord(3);
        ar.WriteString(m_stackingChar);
        m_speedWalkSets.Serialize(ar);
        // Repairs made after writing change memory only; they reach the file on the next save.
        RepairContents();
        return;
    }

    std::uint16_t version = ar.ReadWord();
    m_loadedVersion = version;
    // Reading stops right after the version word. m_refusedNewer then makes OnOpenDocument skip
    // the settings file and refuses later saves.
    if (version > kVersion) {
        message("Error: World List file is a newer version than program, can not load, "
                "aborting load.");
        m_refusedNewer = true;
        return;
    }
    readWorlds(ar, m_worlds);
    // Version 1 files hold one flat trigger list after the worlds. It becomes the Default trigger
    // set, and the macros come from the profile's F1 to F10 entries instead of the file.
    if (version < 2) {
        if (m_env.ui)
            m_env.ui->notice(
                "Upgrading your world list to new format with multiple macro / trigger setups.");
        auto triggers = std::make_shared<CTriggerArray>("Default");
        m_triggerSets.Add(triggers);
        std::uint32_t count = ar.ReadCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            auto object = ar.ReadObject(&CTrigger::classCTrigger);
            if (object)
                triggers->Add(std::static_pointer_cast<CSelectable>(object));
        }
        auto macros = std::make_shared<CMacroArray>("Default");
        fillMacrosFromProfile(*macros);
        m_macroSets.Add(macros);
    } else {
        readSetList(ar, m_triggerSets);
        readSetList(ar, m_macroSets);
    }
    if (version >= 3)
        readSetList(ar, m_aliasSets);
    else
        m_aliasSets.Add(std::make_unique<CAliasArray>("Default"));
    if (version >= 4) {
        m_speedWalkEnabled = ar.ReadWord();
        m_speedWalkPrefix = ar.ReadString();
    }
    if (version >= 5)
        m_stackingEnabled = ar.ReadWord();
    // Files before version 6 give level 0, which is below 3, so help topic 20 is shown at the end
    // of their load.
    m_helpNoticeLevel = version >= 6 ? ar.ReadWord() : 0;
    if (version >= 7)
        m_stackingChar = ar.ReadString();
    if (version < 8 && m_env.resetOldColours)
        m_env.resetOldColours();
    // Only version 9 carries speed-walk sets. Every older version, including 8, gets a Default set
    // filled with defaults.
    if (version == 9) {
        readSetList(ar, m_speedWalkSets);
    } else {
        auto walks = std::make_unique<CSpeedWalkArray>("Default");
        walks->FillWithDefaults();
        m_speedWalkSets.Add(std::move(walks));
    }
    if (m_helpNoticeLevel < 3 && m_env.ui)
        m_env.ui->showHelp(20);
    RepairContents();
}

// Returns 1 in every case. Each missing Default set is added and reported before any world is
// pointed at it.
int CMudDoc::RepairContents() {
    if (!m_aliasSets.FindByName("Default")) {
        message("Fixing internal error in data file: no default alias set.");
        m_aliasSets.Add(std::make_unique<CAliasArray>("Default"));
    }
    if (!m_triggerSets.FindByName("Default")) {
        message("Fixing internal error in data file: no default trigger set.");
        m_triggerSets.Add(std::make_unique<CTriggerArray>("Default"));
    }
    if (!m_macroSets.FindByName("Default")) {
        message("Fixing internal error in data file: no default macro set.");
        m_macroSets.Add(std::make_unique<CMacroArray>("Default"));
    }
    auto* macros = static_cast<CMacroArray*>(m_macroSets.FindByName("Default"));
    // Any count other than ten, including the empty set just added above, is refilled from the
    // profile.
    if (macros->GetCount() != 10) {
        message("Fixing internal error in data file: invalid number of entries in macro file.");
        fillMacrosFromProfile(*macros);
    }
    for (const auto& world : m_worlds) {
        if (!m_aliasSets.FindByName(world->m_aliasSet)) {
            message("Fixing internal error in data file: can't find alias set for world");
            world->m_aliasSet = "Default";
        }
        if (!m_triggerSets.FindByName(world->m_triggerSet)) {
            message("Fixing internal error in data file: can't find trigger set for world");
            world->m_triggerSet = "Default";
        }
        if (!m_macroSets.FindByName(world->m_macroSet)) {
            message("Fixing internal error in data file: can't find macro set for world");
            world->m_macroSet = "Default";
        }
    }
    return 1;
}

CWorld* CMudDoc::FindWorld(std::string_view key, std::uint16_t port) const {
    for (const auto& world : m_worlds) {
        // Port 0 means key is a world name; otherwise key is matched against the host, and the
        // port must be equal. The first match in list order wins.
        if (port == 0) {
            if (NamesEqual(world->m_name, key))
                return world.get();
        } else if (world->m_port == port && NamesEqual(world->m_host, key)) {
            return world.get();
        }
    }
    return nullptr;
}

int CMudDoc::AddWorld(std::shared_ptr<CWorld> world) {
    m_worlds.push_back(std::move(world));
    // Returns the new world's index, which is always the last one.
    return static_cast<int>(m_worlds.size()) - 1;
}

std::shared_ptr<CWorld> CMudDoc::RemoveWorldAt(int index) {
    if (index < 0 || index >= GetWorldCount())
        return nullptr;
    auto world = m_worlds[static_cast<std::size_t>(index)];
    m_worlds.erase(m_worlds.begin() + index);
    return world;
}

CTriggerArray* CMudDoc::TriggerSetForEditing(const CWorld& world) {
    auto* set = FindTriggerSet(world.m_triggerSet);
    if (!set) {
        message("Cannot find trigger list for this world, switching to default trigger list.");
        set = FindTriggerSet("default");
    }
    // Marks the document modified only when a set is returned, since the caller is about to edit
    // it.
    if (set)
        m_modified = true;
    return set;
}

CTriggerArray* CMudDoc::FindTriggerSet(std::string_view name) const {
    return static_cast<CTriggerArray*>(m_triggerSets.FindByName(name));
}
CMacroArray* CMudDoc::FindMacroSet(std::string_view name) const {
    return static_cast<CMacroArray*>(m_macroSets.FindByName(name));
}
CAliasArray* CMudDoc::FindAliasSet(std::string_view name) const {
    return static_cast<CAliasArray*>(m_aliasSets.FindByName(name));
}
CSpeedWalkArray* CMudDoc::FindSpeedWalkSet(std::string_view name) const {
    return static_cast<CSpeedWalkArray*>(m_speedWalkSets.FindByName(name));
}

CTimerArray* CMudDoc::FindTimerSet(std::string_view name) const {
    return static_cast<CTimerArray*>(m_timerSets.FindSet(name));
}
