#pragma once

#include "persistence/ArchiveObject.h"

#include <memory>
#include <string>
#include <string_view>

// The named base of every rule item and every set.
class CSelectable : public CObject {
public:
    static const ClassRecord classCSelectable;
    const ClassRecord& GetRuntimeClass() const override { return classCSelectable; }

    CSelectable() = default;
    explicit CSelectable(std::string name) : m_name(std::move(name)) {}

    std::string GetName() const { return m_name; }
    int SetName(std::string name) {
        m_name = std::move(name);
        return 1;
    }
    // A full copy owned by the caller, or null when the object cannot be copied.
    virtual std::unique_ptr<CSelectable> Clone() const { return nullptr; }
    void Serialize(CArchive& ar) override;

    std::string m_name;
};

// Names compare with only the ASCII letters folded; every other byte must match.
bool NamesEqual(std::string_view a, std::string_view b);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
