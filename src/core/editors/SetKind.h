#pragma once

#include <string>

class CMudDoc;
class CSetList;
class CWorld;

// The kinds of sets, numbered as the set manager and its callers know them.
// Timer sets live in the settings file beside the world list, not in it.
enum class SetKind { Trigger = 1, Macro = 2, Alias = 3, SpeedWalk = 4, Timer = 5 };

// The world's field that names its set of this kind.
std::string& WorldSetName(CWorld& world, SetKind kind);
CSetList& DocSets(CMudDoc& doc, SetKind kind);

// The set manager's prompt for a new set of this kind.
const char* NewSetPrompt(SetKind kind);
// The set manager's message when Edit finds no selected set.
const char* EditWithoutSetMessage(SetKind kind);
// The caption of the set manager opened from the world list's Change buttons.
const char* ChangeSetCaption(SetKind kind);
