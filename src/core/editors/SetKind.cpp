/*
 * Maps each SetKind to the world field that names its set, the document's list of sets of that
 * kind, and the set manager's texts for it. The two lookups return references, so callers can
 * assign through them, as the set manager does to repoint worlds. In each switch SpeedWalk breaks
 * out to the return after it, so that return also answers any value that no case names.
 */
#include "editors/SetKind.h"

#include "model/World.h"
#include "persistence/MudDoc.h"

// Timer sets are named in the world's settings rather than beside the other set names.
std::string& WorldSetName(CWorld& world, SetKind kind) {
    switch (kind) {
    case SetKind::Trigger:
        return world.m_triggerSet;
    case SetKind::Macro:
        return world.m_macroSet;
    case SetKind::Alias:
        return world.m_aliasSet;
    case SetKind::Timer:
        return world.m_settings.timerSet;
    case SetKind::SpeedWalk:
        break;
    }
    // Reached for SpeedWalk and for any value outside the listed kinds.
    return world.m_speedWalkSet;
}

// The reference is into doc, and is good for as long as doc lives.
CSetList& DocSets(CMudDoc& doc, SetKind kind) {
    switch (kind) {
    case SetKind::Trigger:
        return doc.m_triggerSets;
    case SetKind::Macro:
        return doc.m_macroSets;
    case SetKind::Alias:
        return doc.m_aliasSets;
    case SetKind::Timer:
        return doc.m_timerSets;
    case SetKind::SpeedWalk:
        break;
    }
    return doc.m_speedWalkSets;
}

const char* NewSetPrompt(SetKind kind) {
    switch (kind) {
    case SetKind::Trigger:
        return "Enter a name for the new trigger set";
    case SetKind::Macro:
        return "Enter a name for the new Macro set";
    case SetKind::Alias:
        return "Enter a name for the new Alias set";
    case SetKind::Timer:
        return "Enter a name for the new Timer set";
    case SetKind::SpeedWalk:
        break;
    }
    return "Enter a name for the new SpeedWalk set";
}

const char* EditWithoutSetMessage(SetKind kind) {
    switch (kind) {
    case SetKind::Trigger:
        return "Select A trigger set, then select edit.";
    case SetKind::Macro:
        return "Select A Macro set, then select edit.";
    case SetKind::Alias:
        return "Select An Alias set, then select edit.";
    case SetKind::Timer:
        return "Select A Timer set, then select edit.";
    case SetKind::SpeedWalk:
        break;
    }
    return "Select A SpeedWalk set, then select edit.";
}

const char* ChangeSetCaption(SetKind kind) {
    switch (kind) {
    case SetKind::Trigger:
        return "Define / Select a Trigger set.";
    case SetKind::Macro:
        return "Define / Select a Macro set.";
    case SetKind::Alias:
        return "Define / Select an Alias set.";
    case SetKind::Timer:
        return "Define / Select a Timer set.";
    case SetKind::SpeedWalk:
        break;
    }
    return "Define / Select a SpeedWalk set.";
}
