/*
 * Stores and loads one world-list entry through the object archive. Storing writes all nine fields
 * in the newest layout. Loading reads only the fields the stored schema had, gives the others
 * their defaults, and then turns any empty set name into "Default".
 */
#include "model/World.h"

#include "persistence/Archive.h"


const ClassRecord CWorld::classCWorld = {
    "CWorld", 4, true, [] { return std::shared_ptr<CObject>(new CWorld); }, nullptr};

void CWorld::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteString(m_name);
        ar.WriteString(m_host);
        ar.WriteWord(m_port);
        ar.WriteString(m_connectText);
        ar.WriteString(m_description);
        ar.WriteString(m_triggerSet);
        ar.WriteString(m_macroSet);
        ar.WriteString(m_aliasSet);
        ar.WriteString(m_speedWalkSet);
        return;
    }
    // GetObjectSchema gives the schema stored with this entry, and can be read only once per
    // Serialize. A stored 0 is taken as 1, so it loads the oldest layout.
    std::uint32_t schema = ar.GetObjectSchema();
    if (schema == 0)
        schema = 1;
    m_name = ar.ReadString();
    m_host = ar.ReadString();
    m_port = ar.ReadWord();
    m_connectText = ar.ReadString();
    if (schema >= 2) {
        m_description = ar.ReadString();
        m_triggerSet = ar.ReadString();
        m_macroSet = ar.ReadString();
    } else {
        m_description.clear();
        m_triggerSet = m_macroSet = "Default";
    }
    m_aliasSet = schema >= 3 ? ar.ReadString() : "Default";
    m_speedWalkSet = schema >= 4 ? ar.ReadString() : "Default";
    for (std::string* name : {&m_aliasSet, &m_triggerSet, &m_macroSet, &m_speedWalkSet})
        if (name->empty())
            *name = "Default";
}
