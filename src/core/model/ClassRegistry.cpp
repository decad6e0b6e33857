/*
 * Looks up class records by name in one registry that starts with the built-in classes and grows
 * through RegisterClass; CSetList makes its sets through such a record.
 */
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Trigger.h"
#include "model/World.h"

#include <vector>

std::shared_ptr<CSelArray> CSetList::MakeSet(std::string name) const {
    // The record's create() result is cast without a check, so m_setClass must describe a class
    // derived from CSelArray.
    auto set = std::static_pointer_cast<CSelArray>(m_setClass->create());
    set->SetName(std::move(name));
    return set;
}

// ---- the class registry -----------------------------------------------------

namespace {
std::vector<const ClassRecord*>& registry() {
    // A function-local static is built on first use, so RegisterClass works even when called
    // during other files' static initialisation.
    static std::vector<const ClassRecord*> classes = {
        &CSelectable::classCSelectable,     &CSelArray::classCSelArray,
        &CTriggerArray::classCTriggerArray, &CMacroArray::classCMacroArray,
        &CAliasArray::classCAliasArray,     &CSpeedWalkArray::classCSpeedWalkArray,
        &CTrigger::classCTrigger,           &CMacro::classCMacro,
        &CAlias::classCAlias,               &CSpeedWalk::classCSpeedWalk,
        &CWorld::classCWorld,
    };
    return classes;
}
} // namespace

const ClassRecord* FindRegisteredClass(std::string_view name) {
    // Linear search by exact name, where the first record wins, so built-ins take precedence over
    // later records of the same name.
    for (const ClassRecord* c : registry())
        if (name == c->name)
            return c;
    return nullptr;
}

void RegisterClass(const ClassRecord* record) { registry().push_back(record); }
