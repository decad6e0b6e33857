#pragma once

#include "persistence/ArchiveObject.h"

#include <atomic>
#include <cstdint>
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
    CSelectable(const CSelectable&) = default;
    CSelectable(CSelectable&&) = default;
    CSelectable& operator=(const CSelectable& other) {
        m_name = other.m_name;
        NoteRuleChange();
        return *this;
    }
    CSelectable& operator=(CSelectable&& other) noexcept {
        m_name = std::move(other.m_name);
        NoteRuleChange();
        return *this;
    }
    ~CSelectable() override = default;

    const std::string& GetName() const { return m_name; }
    int SetName(std::string name) {
        m_name = std::move(name);
        NoteRuleChange();
        return 1;
    }
    // A full copy owned by the caller, or null when the object cannot be copied.
    virtual std::unique_ptr<CSelectable> Clone() const { return nullptr; }
    void Serialize(CArchive& ar) override;

    // Changes whenever any item's name or any set's membership changes,
    // anywhere. Whoever derives something from a set (the trigger index) can
    // tell in one comparison that nothing it read has moved since; the name
    // and the member list are private so that no change can pass unseen.
    static std::uint64_t RuleRevision() { return s_ruleRevision.load(std::memory_order_relaxed); }

protected:
    static void NoteRuleChange() { s_ruleRevision.fetch_add(1, std::memory_order_relaxed); }

private:
    std::string m_name;
    static inline std::atomic<std::uint64_t> s_ruleRevision{0};
};

// Names compare with only the ASCII letters folded; every other byte must match.
bool NamesEqual(std::string_view a, std::string_view b);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
