#pragma once

#include <string>

class CSelArray;
class CTriggerArray;
class UserInterface;

// A trigger pack holds what the world list file holds of a trigger:
// pattern, response and sound. What a trigger does beyond that (a regular
// expression, gag, highlight, substitution, stop, a variable) can travel in
// a JSON file beside the pack, "<pack>.json", the same entries the settings
// file beside the world list keeps for a set (TriggerExtrasFile.h).

std::string TriggerPackExtrasPath(const std::string& packPath);

// After the pack at packPath was written from set: when the set holds
// something the pack cannot carry, names which triggers and what, and asks
// whether to write it beside the pack. A file left there by an earlier
// export of another set is removed when nothing is written, so that the
// import cannot give these triggers what belonged to others. False when the
// file was wanted and could not be written (the user has been told).
bool WriteTriggerPackExtras(const CSelArray& set, const std::string& packPath,
                            UserInterface& ui);

// Gives the triggers of a set read from the pack at packPath what the file
// beside it holds, when there is one. A file that cannot be read, or
// entries that cannot, are told; the triggers they were for import as the
// pack has them.
void ReadTriggerPackExtras(CTriggerArray& set, const std::string& packPath, UserInterface& ui);
