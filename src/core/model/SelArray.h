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
    CSelArray(const CSelArray&) = default;
    CSelArray& operator=(const CSelArray& other) {
        CSelectable::operator=(other);
        m_items = other.m_items;
        return *this;
    }
    // A set that goes away may be followed by another at the same address.
    ~CSelArray() override { NoteRuleChange(); }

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
    const std::vector<std::shared_ptr<CSelectable>>& Items() const { return m_items; }
    // Removes the item at an index (editors that know the position use this).
    void RemoveAt(int index);
    // Puts an item before the one at index (at the end when index is the count).
    void InsertAt(int index, std::shared_ptr<CSelectable> item);
    void Clear();

    void Serialize(CArchive& ar) override;

    // The class every item of this kind of set must be derived from; a stored
    // item of another class makes the file unreadable rather than letting a
    // macro be fired as a trigger.
    virtual const ClassRecord& ItemClass() const;

protected:
    template <class Set>
    std::unique_ptr<CSelectable> deepCopy() const {
        auto copy = std::make_unique<Set>();
        for (const auto& item : m_items)
            if (item)
                if (auto c = item->Clone())
                    copy->Add(std::shared_ptr<CSelectable>(std::move(c)));
        copy->SetName(GetName());
        return copy;
    }

private:
    std::vector<std::shared_ptr<CSelectable>> m_items;
};
