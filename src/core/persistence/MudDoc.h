#pragma once

#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Timer.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/WorldSettingsFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArchive;
class UserInterface;

// The world list document: owns every world, every rule set and the four
// command settings, and reads and writes them as the world list file.
class CMudDoc {
public:
    // What loading needs from the application around it.
    struct Environment {
        UserInterface* ui = nullptr;
        // The text of an old-style macro from the profile section "MACROS"
        // ("F1".."F10"); empty when absent.
        std::function<std::string(const std::string& key)> legacyMacro;
        // Files older than version 8 reset the display colours to light grey
        // on black.
        std::function<void()> resetOldColours;
    };

    static constexpr std::uint16_t kVersion = 9;

    explicit CMudDoc(Environment env);

    // Fills a fresh document with the default sets.
    bool OnNewDocument();
    // Loads the file at path. Failures are shown to the user and return false;
    // the document is then left empty. The worlds' settings come from the
    // settings file beside it; a damaged one is told, and the worlds keep
    // their defaults.
    bool OnOpenDocument(const std::string& path);
    // Stores the whole document at path, atomically: on any failure the old
    // file stays as it was and false is returned. A file that cannot be
    // created, or not put in the old one's place, is told with the file
    // error text of its cause and the path; a failure while writing as
    // "Failed to save document." The worlds' settings go to the settings
    // file beside it (WorldSettingsFile.h), written the same way once the
    // world list is written; a failure there is told and returns false too.
    bool OnSaveDocument(const std::string& path);
    // The same save, but a failure is returned as the message that would
    // have been shown, for a caller that asks the user what to do next.
    // Nothing on success (and after a newer file's refusal, which is told
    // once as before).
    std::optional<std::string> SaveTo(const std::string& path);
    // Saves to the document's own path (used when a world window closes and at
    // exit).
    bool DoSave();
    // Writes the worlds' settings file beside the document's path now, and
    // only that: a trust given or taken back is not left to the next save
    // of the whole list, which a crash would skip. Failures are shown;
    // false then, or when there is no path or saving is refused.
    bool SaveSettingsNow();

    void Serialize(CArchive& ar);
    int RepairContents();

    CWorld* FindWorld(std::string_view key, std::uint16_t port) const;
    int AddWorld(std::shared_ptr<CWorld> world);
    // Removes a world by position; returns it so a caller can keep it alive.
    std::shared_ptr<CWorld> RemoveWorldAt(int index);
    int GetWorldCount() const { return static_cast<int>(m_worlds.size()); }
    CWorld* GetWorld(int index) const { return m_worlds[static_cast<std::size_t>(index)].get(); }

    // The trigger set a world uses, as the trigger editor needs it: when the
    // world's set is missing the user is told and "Default" is used; null when
    // even that is missing (a document without sets).
    CTriggerArray* TriggerSetForEditing(const CWorld& world);

    // Typed look-ups by name (null when absent).
    CTriggerArray* FindTriggerSet(std::string_view name) const;
    CMacroArray* FindMacroSet(std::string_view name) const;
    CAliasArray* FindAliasSet(std::string_view name) const;
    CSpeedWalkArray* FindSpeedWalkSet(std::string_view name) const;
    CTimerArray* FindTimerSet(std::string_view name) const;

    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    const std::string& GetPathName() const { return m_path; }
    void SetPathName(std::string path) { m_path = std::move(path); }
    // True after a file was refused as written by a newer version: saves of
    // this document are refused for the rest of the run so that file survives.
    bool IsSaveRefused() const { return m_refusedNewer; }
    // The help-notice level read from the file (0 for files before it).
    int HelpNoticeLevel() const { return m_helpNoticeLevel; }
    // The version word of the last file loaded.
    int LoadedVersion() const { return m_loadedVersion; }

    std::uint16_t m_speedWalkEnabled = 0;
    std::uint16_t m_stackingEnabled = 0;
    std::string m_stackingChar = ";";
    std::string m_speedWalkPrefix = "/w";
    std::vector<std::shared_ptr<CWorld>> m_worlds;
    CSetList m_triggerSets{CTriggerArray::classCTriggerArray};
    CSetList m_macroSets{CMacroArray::classCMacroArray};
    CSetList m_aliasSets{CAliasArray::classCAliasArray};
    CSetList m_speedWalkSets{CSpeedWalkArray::classCSpeedWalkArray};
    // Kept in the settings file beside the world list, which also names
    // each world's set; there is always a "Default".
    CSetList m_timerSets{CTimerArray::classCTimerArray};

private:
    void message(const std::string& text) const;
    void fillMacrosFromProfile(CMacroArray& set) const;
    void clear();
    void loadWorldSettings(const std::string& path);
    std::optional<std::string> saveWorldSettings(const std::string& path);

    Environment m_env;
    std::string m_path;
    bool m_modified = false;
    bool m_refusedNewer = false;
    bool m_toldSaveRefused = false;
    int m_helpNoticeLevel = 3;
    int m_loadedVersion = kVersion;
    // The settings file read beside the world list (its unknown keys, and
    // whether it was damaged).
    WorldSettingsFileState m_settingsFile;
};
