/*
 * Implements the named base and the owning set: name comparison, name storage, and the set's add,
 * find, remove, insert and clear operations, each of which bumps the shared rule revision when
 * membership changes. Loading a set reads a count, then reads each object against ItemClass,
 * dropping nulls and rejecting nested sets unless the item class is itself a set.
 */
#include "model/Selectable.h"

#include "model/SelArray.h"
#include "persistence/Archive.h"

const ClassRecord CSelectable::classCSelectable = {
    "CSelectable", 1, true, [] { return std::shared_ptr<CObject>(new CSelectable); }, nullptr};

// Unequal lengths fail at once; "north" equals "NORTH", while non-ASCII bytes must be identical.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

void CSelectable::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar.WriteString(m_name);
    else
        SetName(ar.ReadString());
}

const ClassRecord CSelArray::classCSelArray = {
    "CSelArray", 1, true, [] { return std::shared_ptr<CObject>(new CSelArray); },
    &CSelectable::classCSelectable};

// The base set accepts any CSelectable; each set kind narrows this.
const ClassRecord& CSelArray::ItemClass() const { return CSelectable::classCSelectable; }

CSelectable* CSelArray::Add(std::shared_ptr<CSelectable> item) {
    CSelectable* raw = item.get();
    // A null item is neither stored nor counted as a change, and null is returned.
    if (item) {
        m_items.push_back(std::move(item));
        NoteRuleChange();
    }
    return raw;
}

CSelectable* CSelArray::FindByName(std::string_view name) const {
    // The first match in order wins, so a later item with the same name is never found.
    for (const auto& item : m_items)
        if (item && NamesEqual(item->GetName(), name))
            return item.get();
    return nullptr;
}

int CSelArray::RemoveByName(std::string_view name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (*it && NamesEqual((*it)->GetName(), name)) {
            m_items.erase(it);
            NoteRuleChange();
            return 1;
        }
    }
    return 0;
}

void CSelArray::RemoveAt(int index) {
    // An out-of-range index is ignored without a revision bump.
    if (index >= 0 && index < GetCount()) {
        m_items.erase(m_items.begin() + index);
        NoteRuleChange();
    }
}

void CSelArray::InsertAt(int index, std::shared_ptr<CSelectable> item) {
    // An index equal to the count appends; null items and out-of-range indexes are dropped
    // silently.
    if (!item || index < 0 || index > GetCount())
        return;
    m_items.insert(m_items.begin() + index, std::move(item));
    NoteRuleChange();
}

void CSelArray::Clear() {
    // Bumps the revision even when the set was already empty.
    m_items.clear();
    NoteRuleChange();
}

void CSelArray::Serialize(CArchive& ar) {
    CSelectable::Serialize(ar);
    if (ar.IsStoring()) {
        WriteObjectArray(ar, m_items);
        return;
    }
    // Reserves at most 4096 slots whatever the stored count says.
    std::uint32_t count = ar.ReadCount();
    std::vector<std::shared_ptr<CSelectable>> items;
    // Grown as elements arrive: the count alone never drives an allocation.
    items.reserve(std::min<std::uint32_t>(count, 4096));
    for (std::uint32_t i = 0; i < count; ++i) {
        // ReadObject is given ItemClass, so an object of another kind fails here.
        std::shared_ptr<CObject> object = ar.ReadObject(&ItemClass());
        // Null entries carry nothing; they are dropped so no user of a set
        // ever meets a hole. Sets inside sets are never written by the
        // program and would let a set contain itself.
        if (!object)
            continue;
        if (object->IsKindOf(CSelArray::classCSelArray) &&
            !ItemClass().IsDerivedFrom(CSelArray::classCSelArray))
            throw CArchiveException(ArchiveBadClass, ar.fileName());
        items.push_back(std::static_pointer_cast<CSelectable>(std::move(object)));
    }
    // The members are replaced only after every element has been read, so a throw leaves the old
    // items in place.
    m_items = std::move(items);
    NoteRuleChange();
}
