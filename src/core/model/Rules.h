#pragma once

#include "base/AppSettings.h"
#include "model/SelArray.h"

#include <string>

// The three kinds of rules that shape what the user sends. Each is a name and
// one text.
class CTextItem : public CSelectable {
public:
    using CSelectable::CSelectable;
    CTextItem(std::string name, std::string text)
        : CSelectable(std::move(name)), m_text(std::move(text)) {}
    void Serialize(CArchive& ar) override;

    std::string m_text;
};

// Replaces the first word of a typed command by a longer text.
class CAlias : public CTextItem {
public:
    static const ClassRecord classCAlias;
    const ClassRecord& GetRuntimeClass() const override { return classCAlias; }
    using CTextItem::CTextItem;

    // Whether the alias word starts the line, followed by its end or a space.
    // In the 7-bit set only ASCII letters fold and only the space ends the
    // word; in the others (where commands are UTF-8) letters fold as
    // Unicode's simple case folding says, and every non-ASCII separator of
    // the word rules (WordRules.h) ends it too.
    bool Matches(const char* line, CharacterSet set = CharacterSet::SevenBit) const {
        return MatchLength(line, set) != 0;
    }
    // Only meaningful after Matches returned true for the same line.
    std::string Translate(const char* line, CharacterSet set = CharacterSet::SevenBit) const;
    // How many bytes of the line the alias word takes; 0 when it does not
    // match.
    std::size_t MatchLength(const char* line, CharacterSet set) const;
    std::unique_ptr<CSelectable> Clone() const override {
        return std::make_unique<CAlias>(GetName(), m_text);
    }
};

// The text one function key F1..F10 sends; the name is the key label.
class CMacro : public CTextItem {
public:
    static const ClassRecord classCMacro;
    const ClassRecord& GetRuntimeClass() const override { return classCMacro; }
    using CTextItem::CTextItem;
    std::unique_ptr<CSelectable> Clone() const override {
        return std::make_unique<CMacro>(GetName(), m_text);
    }
};

// One direction character and the movement command it stands for.
class CSpeedWalk : public CTextItem {
public:
    static const ClassRecord classCSpeedWalk;
    const ClassRecord& GetRuntimeClass() const override { return classCSpeedWalk; }
    using CTextItem::CTextItem;
    CSpeedWalk(char key, std::string text) : CTextItem(std::string(1, key), std::move(text)) {}
    std::unique_ptr<CSelectable> Clone() const override {
        return std::make_unique<CSpeedWalk>(GetName(), m_text);
    }
};

class CAliasArray : public CSelArray {
public:
    static const ClassRecord classCAliasArray;
    const ClassRecord& GetRuntimeClass() const override { return classCAliasArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CAlias::classCAlias; }
    std::unique_ptr<CSelectable> Clone() const override { return deepCopy<CAliasArray>(); }
    CAlias* GetAlias(int index) const { return static_cast<CAlias*>(GetAt(index)); }
};

class CMacroArray : public CSelArray {
public:
    static const ClassRecord classCMacroArray;
    const ClassRecord& GetRuntimeClass() const override { return classCMacroArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CMacro::classCMacro; }
    std::unique_ptr<CSelectable> Clone() const override { return deepCopy<CMacroArray>(); }
    CMacro* GetMacro(int index) const { return static_cast<CMacro*>(GetAt(index)); }
    // Ten macros "F1".."F10" with the given texts (empty when absent).
    void FillWithKeys(const std::string (&texts)[10]);
    void FillWithKeys();
};

class CSpeedWalkArray : public CSelArray {
public:
    static const ClassRecord classCSpeedWalkArray;
    const ClassRecord& GetRuntimeClass() const override { return classCSpeedWalkArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CSpeedWalk::classCSpeedWalk; }
    std::unique_ptr<CSelectable> Clone() const override { return deepCopy<CSpeedWalkArray>(); }
    CSpeedWalk* GetSpeedWalk(int index) const { return static_cast<CSpeedWalk*>(GetAt(index)); }
    // The six entries of the default set: N S E W U D.
    void FillWithDefaults();
};
