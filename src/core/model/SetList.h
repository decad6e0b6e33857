#pragma once

#include "model/SelArray.h"

// The document's list of sets of one kind. Never written as a tagged object,
// only in place inside the world list.
class CSetList : public CSelArray {
public:
    explicit CSetList(const ClassRecord& setClass) : m_setClass(&setClass) {}

    const ClassRecord& ItemClass() const override { return *m_setClass; }
    std::unique_ptr<CSelectable> Clone() const override { return nullptr; }

    CSelArray* FindSet(std::string_view name) const {
        return static_cast<CSelArray*>(FindByName(name));
    }
    CSelArray* GetSet(int index) const { return static_cast<CSelArray*>(GetAt(index)); }
    // A new empty set of this list's kind (not yet added).
    std::shared_ptr<CSelArray> MakeSet(std::string name) const;

private:
    const ClassRecord* m_setClass;
};
