#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class CArchive;
class CObject;

// The run-time record of one archived class: its stored name, its schema, and
// how to make an empty object of it when a file names it.
struct ClassRecord {
    const char* name;
    std::uint16_t schema;  // 0xFFFF: objects of the class cannot be archived
    bool versionable;      // objects of another schema may still be read
    std::shared_ptr<CObject> (*create)();
    const ClassRecord* base; // null for the root

    // A class counts as derived from itself and from every base above it.
    bool IsDerivedFrom(const ClassRecord& other) const {
        for (const ClassRecord* c = this; c; c = c->base)
            if (c == &other)
                return true;
        return false;
    }
};

// The common root of every archived object.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const ClassRecord& GetRuntimeClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;

    bool IsKindOf(const ClassRecord& c) const { return GetRuntimeClass().IsDerivedFrom(c); }
};

// Looks a stored class name up among the registered classes (exact match).
const ClassRecord* FindRegisteredClass(std::string_view name);
// Lets tests add classes of their own to the registry.
void RegisterClass(const ClassRecord* record);
