#pragma once

#include "persistence/SoundRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSelArray;
class CSetList;
class CTriggerArray;
class PackDialogs;
class UserInterface;

// A trigger pack carries one trigger set and the sound files its triggers
// play: the pack version word, the set, a word with the number of sound
// records, then the records (see SoundRecord.h). Every outcome is told to the
// user through ui; the functions return only what their caller must act on.

constexpr std::uint16_t kTriggerPackVersion = 1;

// The File menu's export: asks for the set and the file through dialogs and
// writes the pack. The document is only read.
void ExportTriggerPack(const CSetList& triggerSets, PackDialogs& dialogs, UserInterface& ui,
                       const CopyProgress& progress = {});

// The File menu's import: asks for the pack, extracts its sounds into
// soundsDirectory and appends the set to triggerSets under a free name. True
// when the set was added, and the caller then marks the document modified; on
// every other outcome triggerSets is as it was.
bool ImportTriggerPack(CSetList& triggerSets, const std::string& soundsDirectory,
                       PackDialogs& dialogs, UserInterface& ui, const CopyProgress& progress = {});

// ---- the same operations without dialogs (for tarnctl and the commands) ----

// Writes the set of that name to packPath, replacing any file there without
// asking. True when the pack was written whole.
bool ExportTriggerPackFile(const CSetList& triggerSets, std::string_view setName,
                           const std::string& packPath, UserInterface& ui,
                           const CopyProgress& progress = {});

// Creates or truncates packPath and writes set into it. On failure what was
// written stays in the file. True when the pack was written whole.
bool WriteTriggerPack(const CSelArray& set, const std::string& packPath, UserInterface& ui,
                      const CopyProgress& progress = {});

// Reads a pack, extracts its sound files into soundsDirectory and points the
// set's triggers at the extracted copies. The set keeps the name it was
// exported with; null after the user has been told why. The sounds are put
// in place only once the whole pack has been read: on every failure, and on
// a cancel, the sounds folder is left as it was. A sound the folder already
// has is never replaced (see SoundExtraction); *renamed, when given,
// receives the sounds that went in under another name.
std::shared_ptr<CTriggerArray> ReadTriggerPack(
    const std::string& packPath, const std::string& soundsDirectory, UserInterface& ui,
    const CopyProgress& progress = {},
    std::vector<SoundExtraction::Renamed>* renamed = nullptr);

// ReadTriggerPack, then the set is named and appended to triggerSets; the
// closing message names the sounds that went in under another name. True
// when the set was added.
bool ImportTriggerPackFile(CSetList& triggerSets, const std::string& packPath,
                           const std::string& soundsDirectory, UserInterface& ui,
                           const CopyProgress& progress = {});

// The name an imported set gets among triggerSets: its own when free, else
// the name (without an earlier "(...imported)" suffix) numbered
// "%s(#%d imported)" from 1 until free.
std::string ImportedSetName(const std::string& packName, const CSetList& triggerSets);
