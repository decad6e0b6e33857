#pragma once

#include "model/SelArray.h"

#include <string>

class UserInterface;

// What firing a trigger may reach beyond its own text: the user's sound
// switch, and the interface that plays sounds and shows the parameter error.
struct FireContext {
    UserInterface& ui;
    bool triggerSounds = true;
};

// A word pattern with wildcards, the answer sent when it matches, and a sound.
class CTrigger : public CSelectable {
public:
    static const ClassRecord classCTrigger;
    const ClassRecord& GetRuntimeClass() const override { return classCTrigger; }

    CTrigger() = default;
    CTrigger(std::string pattern, std::string response, std::string soundFile = {})
        : CSelectable(std::move(pattern)), m_response(std::move(response)),
          m_soundFile(std::move(soundFile)) {}

    // Looks for the pattern at every word of text and returns the answers of
    // all non-overlapping matches joined, or "" when nothing is to be sent.
    std::string Fire(const char* text, FireContext& ctx) const;

    std::unique_ptr<CSelectable> Clone() const override {
        return std::make_unique<CTrigger>(m_name, m_response, m_soundFile);
    }
    void Serialize(CArchive& ar) override;

    std::string m_response;
    std::string m_soundFile;
};

class CTriggerArray : public CSelArray {
public:
    static const ClassRecord classCTriggerArray;
    const ClassRecord& GetRuntimeClass() const override { return classCTriggerArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CTrigger::classCTrigger; }
    std::unique_ptr<CSelectable> Clone() const override { return deepCopy<CTriggerArray>(); }
    CTrigger* GetTrigger(int index) const { return static_cast<CTrigger*>(GetAt(index)); }
};

// The delimiter set that separates words of patterns and texts.
bool IsTriggerDelimiter(unsigned char c);
