/*
 * Registers the runtime class records of the three rule kinds and their sets, stores each rule's
 * text after its name, and implements alias matching. MatchLength compares the alias name with the
 * start of a typed line, byte by byte with ASCII folding in the 7-bit set or character by
 * character through the word rules otherwise. Translate uses that length to swap the matched word
 * for the alias text. The fill helpers give macro and speedwalk sets their fixed entries.
 */
#include "model/Rules.h"

#include "model/WordRules.h"
#include "persistence/Archive.h"

// Each record pairs a class name with a factory; the last entry names the parent record, the item
// kinds under CSelectable and the set kinds under CSelArray.
const ClassRecord CAlias::classCAlias = {
    "CAlias", 1, true, [] { return std::shared_ptr<CObject>(new CAlias); },
    &CSelectable::classCSelectable};
const ClassRecord CMacro::classCMacro = {
    "CMacro", 1, true, [] { return std::shared_ptr<CObject>(new CMacro); },
    &CSelectable::classCSelectable};
const ClassRecord CSpeedWalk::classCSpeedWalk = {
    "CSpeedWalk", 1, true, [] { return std::shared_ptr<CObject>(new CSpeedWalk); },
    &CSelectable::classCSelectable};
const ClassRecord CAliasArray::classCAliasArray = {
    "CAliasArray", 1, true, [] { return std::shared_ptr<CObject>(new CAliasArray); },
    &CSelArray::classCSelArray};
const ClassRecord CMacroArray::classCMacroArray = {
    "CMacroArray", 1, true, [] { return std::shared_ptr<CObject>(new CMacroArray); },
    &CSelArray::classCSelArray};
const ClassRecord CSpeedWalkArray::classCSpeedWalkArray = {
    "CSpeedWalkArray", 1, true, [] { return std::shared_ptr<CObject>(new CSpeedWalkArray); },
    &CSelArray::classCSelArray};

void CTextItem::Serialize(CArchive& ar) {
    CSelectable::Serialize(ar);
    // The name is written first by the base, then the text, and loading reads them back in the
    // same order.
    if (ar.IsStoring())
        ar.WriteString(m_text);
    else
        m_text = ar.ReadString();
}

std::size_t CAlias::MatchLength(const char* line, CharacterSet set) const {
    if (GetName().empty())
        return 0;
    if (set == CharacterSet::SevenBit) {
        const std::size_t n = GetName().size();
        for (std::size_t i = 0; i < n; ++i) {
            // The line's end stops the comparison: a longer alias cannot match.
            if (line[i] == 0 || AsciiUpper(line[i]) != AsciiUpper(GetName()[i]))
                return 0;
        }
        // After the n matched bytes the line must end or go on with a space: alias "kk" gives 2 on
        // "kk orc" and 0 on "kkx".
        return line[n] == 0 || line[n] == ' ' ? n : 0;
    }
    // A typed command is UTF-8 here; a stray byte in a trigger's answer
    // reads as Windows-1252, as everywhere else in such a command.
    const CharacterSet lineSet = CharacterSet::Automatic;
    // Characters are compared by key, so a name character and a line character of different byte
    // lengths can still match; the two pointers advance separately.
    const std::string name = WordPattern(GetName(), set);
    const char* q = name.c_str();
    const char* p = line;
    while (*q) {
        if (*p == 0)
            return 0;
        const WordChar a = ReadWordChar(q, PatternSet(set));
        const WordChar b = ReadWordChar(p, lineSet);
        if (a.key != b.key)
            return 0;
        q += a.length;
        p += b.length;
    }
    // A tab still does not end the word, as in the 7-bit set.
    if (*p == 0 || *p == ' ' ||
        (static_cast<unsigned char>(*p) >= 0x80 && ReadWordChar(p, lineSet).delimiter))
        return static_cast<std::size_t>(p - line);
    return 0;
}

std::string CAlias::Translate(const char* line, CharacterSet set) const {
    // In the 7-bit set the matched length is always the name's size; elsewhere it may differ, so
    // it is measured again. Alias "k" with text "kill" turns "k orc" into "kill orc".
    const std::size_t n = set == CharacterSet::SevenBit ? GetName().size() : MatchLength(line, set);
    return m_text + (line + n);
}

void CMacroArray::FillWithKeys(const std::string (&texts)[10]) {
    // Clearing first leaves exactly the ten F-key entries.
    Clear();
    for (int i = 0; i < 10; ++i)
        Add(std::make_unique<CMacro>("F" + std::to_string(i + 1), texts[i]));
}

void CMacroArray::FillWithKeys() {
    // Ten default-constructed strings, so every macro text is empty.
    static const std::string empty[10];
    FillWithKeys(empty);
}

void CSpeedWalkArray::FillWithDefaults() {
    static const std::pair<char, const char*> defaults[] = {
        {'N', "North"}, {'S', "South"}, {'E', "East"}, {'W', "West"}, {'U', "Up"}, {'D', "Down"}};
    // Appends without clearing, so these six follow any entries already in the set.
    for (auto [key, text] : defaults)
        Add(std::make_unique<CSpeedWalk>(key, text));
}
