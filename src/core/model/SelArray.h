#pragma once

#include "model/Selectable.h"

#include <memory>
#include <vector>

// A named, ordered set of items that owns them.
class CSelArray : public CSelectable {
public:
    static const ClassRecord classCSelArray;
    const ClassRecord& GetRuntimeClass() const override { return classCSelArray; }

    CSelArray() = default;
    explicit CSelArray(std::string name) : CSelectable(std::move(name)) {}

    // Appends an item; the set owns it from now on. Returns the item.
    CSelectable* Add(std::shared_ptr<CSelectable> item);
    template <class T>
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        Add(std::shared_ptr<CSelectable>(std::move(item)));
        return raw;
    }
    CSelectable* FindByName(std::string_view name) const;
    // Deletes the first item of that name; 1 if one was removed, else 0.
    int RemoveByName(std::string_view name);
    CSelectable* GetAt(int index) const { return m_items[static_cast<std::size_t>(index)].get(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // Removes the item at an index (editors that know the position use this).
    void RemoveAt(int index);

    void Serialize(CArchive& ar) override;

    // The class every item of this kind of set must be derived from; a stored
    // item of another class makes the file unreadable rather than letting a
    // macro be fired as a trigger.
    virtual const ClassRecord& ItemClass() const;

    std::vector<std::shared_ptr<CSelectable>> m_items;

protected:
    template <class Set>
    std::unique_ptr<CSelectable> deepCopy() const {
        auto copy = std::make_unique<Set>();
        for (const auto& item : m_items)
            if (item)
                if (auto c = item->Clone())
                    copy->m_items.push_back(std::shared_ptr<CSelectable>(std::move(c)));
        copy->m_name = m_name;
        return copy;
    }
};
