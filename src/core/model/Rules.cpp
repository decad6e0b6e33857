#include "model/Rules.h"

#include "persistence/Archive.h"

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
    if (ar.IsStoring())
        ar.WriteString(m_text);
    else
        m_text = ar.ReadString();
}

bool CAlias::Matches(const char* line) const {
    if (m_name.empty())
        return false;
    std::size_t n = m_name.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The line's end stops the comparison: a longer alias cannot match.
        if (line[i] == 0 || AsciiUpper(line[i]) != AsciiUpper(m_name[i]))
            return false;
    }
    return line[n] == 0 || line[n] == ' ';
}

std::string CAlias::Translate(const char* line) const { return m_text + (line + m_name.size()); }

void CMacroArray::FillWithKeys(const std::string (&texts)[10]) {
    m_items.clear();
    for (int i = 0; i < 10; ++i)
        Add(std::make_unique<CMacro>("F" + std::to_string(i + 1), texts[i]));
}

void CMacroArray::FillWithKeys() {
    static const std::string empty[10];
    FillWithKeys(empty);
}

void CSpeedWalkArray::FillWithDefaults() {
    static const std::pair<char, const char*> defaults[] = {
        {'N', "North"}, {'S', "South"}, {'E', "East"}, {'W', "West"}, {'U', "Up"}, {'D', "Down"}};
    for (auto [key, text] : defaults)
        Add(std::make_unique<CSpeedWalk>(key, text));
}
