#include "persistence/TriggerPack.h"

#include "model/SetList.h"
#include "model/Trigger.h"
#include "persistence/Archive.h"
#include "persistence/ByteStream.h"
#include "persistence/File.h"
#include "persistence/FileError.h"
#include "persistence/PackDialogs.h"
#include "persistence/TriggerPackExtras.h"
#include "base/UserInterface.h"

#include <unistd.h>
#include <vector>

namespace {

const char* const kSaveError = "Error opening file to save trigger set:\n";
const char* const kLoadError = "Error opening file to load trigger set:\n";
const char* const kArchiveLoadError = "Error accessing archive to load trigger set:\n";

// The list holds its sets by shared pointer; holding one keeps the set alive
// even if a window, kept painted by the progress callback, removes it from
// the list meanwhile.
std::shared_ptr<CSelArray> findSet(const CSetList& sets, std::string_view name) {
    for (const auto& item : sets.Items())
        if (item && NamesEqual(item->GetName(), name))
            return std::static_pointer_cast<CSelArray>(item);
    return nullptr;
}

// The sound files that get a record: every non-empty one that exists now, in
// set order, the same file as often as triggers name it.
std::vector<std::string> soundsToPack(const CSelArray& set) {
    std::vector<std::string> sounds;
    for (const auto& item : set.Items()) {
        if (!item || !item->IsKindOf(CTrigger::classCTrigger))
            continue;
        const auto& sound = static_cast<const CTrigger&>(*item).m_soundFile;
        if (!sound.empty() && FileExists(sound))
            sounds.push_back(sound);
    }
    return sounds;
}

// The imported triggers play the extracted copies, under the names they went
// in under; one that names a file the pack did not carry is kept pointing at
// where it would be, and the user told.
void pointAtExtractedSounds(CTriggerArray& set, const SoundExtraction& extraction,
                            UserInterface& ui) {
    for (const auto& item : set.Items()) {
        auto& trigger = static_cast<CTrigger&>(*item);
        if (trigger.m_soundFile.empty())
            continue;
        trigger.m_soundFile =
            extraction.directory() + "/" + extraction.PlacedName(SoundRecordName(trigger.m_soundFile));
        if (!FileExists(trigger.m_soundFile))
            ui.message("Couldn't verify relationship of trigger " + trigger.GetName() +
                       " to extracted file " + trigger.m_soundFile);
    }
}

// The closing message of an import names every sound that did not go in
// under its own name, so the player knows both files are there.
std::string renamedSoundsText(const std::vector<SoundExtraction::Renamed>& renamed) {
    if (renamed.empty())
        return {};
    std::string text = "\n\nThe sounds folder already had other sounds of these names, so the "
                       "new triggers play the pack's sounds under new names:";
    for (const auto& r : renamed)
        text += "\n" + r.name + " as " + r.placedAs;
    return text;
}

} // namespace

void ExportTriggerPack(const CSetList& triggerSets, PackDialogs& dialogs, UserInterface& ui,
                       const CopyProgress& progress) {
    if (!dialogs.showIntroduction(PackIntroduction{}))
        return;
    std::optional<std::string> chosen =
        dialogs.chooseSet("Select a trigger set to export.", triggerSets, 0);
    if (!chosen)
        return;
    std::shared_ptr<CSelArray> set = findSet(triggerSets, *chosen);
    if (!set) {
        ui.message("Internal error getting trigger list, operation aborted.");
        return;
    }
    std::optional<std::string> path = dialogs.chooseSaveFile(PackFileRequest{});
    if (!path)
        return;
    if (FileExists(*path) && !dialogs.confirmOverwrite(*path)) {
        ui.notice("Export Canceled.");
        return;
    }
    WriteTriggerPack(*set, *path, ui, progress);
}

bool ExportTriggerPackFile(const CSetList& triggerSets, std::string_view setName,
                           const std::string& packPath, UserInterface& ui,
                           const CopyProgress& progress) {
    std::shared_ptr<CSelArray> set = findSet(triggerSets, setName);
    if (!set) {
        ui.message("Internal error getting trigger list, operation aborted.");
        return false;
    }
    return WriteTriggerPack(*set, packPath, ui, progress);
}

// The pack is written in place rather than beside it and renamed: the user
// has already agreed to lose the old file, and the set of a pack cut short by
// an error is never added on import.
bool WriteTriggerPack(const CSelArray& set, const std::string& packPath, UserInterface& ui,
                      const CopyProgress& progress) {
    CFile file;
    try {
        file.open(packPath, CFile::CreateWrite);
    } catch (const CFileException& e) {
        ui.message(kSaveError + FileErrorText(e.m_cause));
        return false;
    }
    try {
        FileSink sink(file);
        CArchive ar(sink, packPath);
        ar.WriteWord(kTriggerPackVersion);
        // Storing does not change the set.
        const_cast<CSelArray&>(set).Serialize(ar);
        const std::vector<std::string> sounds = soundsToPack(set);
        // The count is one word; more records could not be found again.
        if (sounds.size() > 0xFFFF)
            throw CArchiveException(ArchiveGeneric, packPath);
        ar.WriteWord(static_cast<std::uint16_t>(sounds.size()));
        for (const std::string& sound : sounds) {
            if (!WriteSoundRecord(ar, sound, ui, progress)) {
                ui.message("Error writing sound file " + sound +
                           " to trigger pack.\nAborting export operation.");
                try {
                    ar.Flush();
                    file.close();
                } catch (const CFileException&) {
                    // Already reported as aborted; the part written stays.
                }
                return false;
            }
        }
        ar.Flush();
        file.close();
    } catch (const CFileException& e) {
        ui.message(kSaveError + FileErrorText(e.m_cause));
        return false;
    } catch (const CArchiveException& e) {
        ui.message(kSaveError + ArchiveErrorText(e.m_cause));
        return false;
    } catch (const CopyCancelled&) {
        // A pack cut short cannot be imported; leave no such file behind.
        try {
            if (file.isOpen())
                file.close();
        } catch (const CFileException&) {
            // The file goes anyway.
        }
        ::unlink(packPath.c_str());
        ui.message("Export Canceled.");
        return false;
    }
    if (!WriteTriggerPackExtras(set, packPath, ui))
        return false;
    ui.notice("Export completed successfully");
    return true;
}

bool ImportTriggerPack(CSetList& triggerSets, const std::string& soundsDirectory,
                       PackDialogs& dialogs, UserInterface& ui, const CopyProgress& progress) {
    std::optional<std::string> path = dialogs.chooseOpenFile(PackFileRequest{});
    if (!path)
        return false;
    return ImportTriggerPackFile(triggerSets, *path, soundsDirectory, ui, progress);
}

bool ImportTriggerPackFile(CSetList& triggerSets, const std::string& packPath,
                           const std::string& soundsDirectory, UserInterface& ui,
                           const CopyProgress& progress) {
    std::vector<SoundExtraction::Renamed> renamed;
    std::shared_ptr<CTriggerArray> set =
        ReadTriggerPack(packPath, soundsDirectory, ui, progress, &renamed);
    if (!set)
        return false;
    set->SetName(ImportedSetName(set->GetName(), triggerSets));
    triggerSets.Add(set);
    ui.notice("Import completed successfully, new set is named: " + set->GetName() +
              renamedSoundsText(renamed));
    return true;
}

std::shared_ptr<CTriggerArray> ReadTriggerPack(const std::string& packPath,
                                               const std::string& soundsDirectory,
                                               UserInterface& ui, const CopyProgress& progress,
                                               std::vector<SoundExtraction::Renamed>* renamed) {
    CFile file;
    try {
        file.open(packPath, CFile::Read);
    } catch (const CFileException& e) {
        ui.message(kLoadError + FileErrorText(e.m_cause));
        return nullptr;
    }
    auto set = std::make_shared<CTriggerArray>();
    try {
        FileSource source(file);
        CArchive ar(source, packPath);
        // Versions 0 and 1 share one layout.
        if (ar.ReadWord() > kTriggerPackVersion) {
            ui.message("This trigger pack is from a newer version of tarn, please upgrade your "
                       "TARN before importing this pack.");
            return nullptr;
        }
        set->Serialize(ar);
        const std::uint16_t records = ar.ReadWord();
        // Nothing reaches the sounds folder until every record has been
        // read: an import that stops part way leaves the player's sounds as
        // they were.
        SoundExtraction extraction(soundsDirectory);
        for (std::uint16_t i = 0; i < records; ++i) {
            if (!ReadSoundRecord(ar, extraction, ui, progress)) {
                ui.message("Error extracting sound file from trigger pack.\nAborting import "
                           "operation.");
                return nullptr;
            }
        }
        std::vector<SoundExtraction::Renamed> placedElsewhere = extraction.Commit();
        if (renamed)
            *renamed = std::move(placedElsewhere);
        pointAtExtractedSounds(*set, extraction, ui);
        file.close();
        ReadTriggerPackExtras(*set, packPath, ui);
    } catch (const CFileException& e) {
        ui.message(kLoadError + FileErrorText(e.m_cause));
        return nullptr;
    } catch (const CArchiveException& e) {
        ui.message(kArchiveLoadError + ArchiveErrorText(e.m_cause));
        return nullptr;
    } catch (const CopyCancelled&) {
        ui.message("Import Canceled.");
        return nullptr;
    }
    return set;
}

std::string ImportedSetName(const std::string& packName, const CSetList& triggerSets) {
    if (!triggerSets.FindByName(packName))
        return packName;

    // A set imported before carries "(#n imported)"; it is numbered afresh
    // from its original name rather than growing a second suffix. The first
    // character is never taken as the start of the suffix, so no name is cut
    // to nothing.
    std::string base = packName;
    constexpr std::string_view kSuffix = "imported)";
    if (base.size() >= kSuffix.size() && base.ends_with(kSuffix)) {
        for (std::size_t p = base.size() - 1; p >= 1; --p) {
            if (base[p] == '(') {
                base.resize(p);
                break;
            }
        }
    }
    for (int n = 1;; ++n) {
        std::string candidate = base + "(#" + std::to_string(n) + " imported)";
        if (!triggerSets.FindByName(candidate))
            return candidate;
    }
}
