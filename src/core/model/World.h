#pragma once

#include "model/WorldSettings.h"
#include "persistence/ArchiveObject.h"

#include <cstdint>
#include <string>

// One entry of the world list: where to connect, what to send on connecting,
// and the names of the four rule sets in use while connected.
class CWorld : public CObject {
public:
    static const ClassRecord classCWorld;
    const ClassRecord& GetRuntimeClass() const override { return classCWorld; }
    void Serialize(CArchive& ar) override;

    std::string m_name;
    std::string m_host;
    std::uint16_t m_port = 0;
    std::string m_connectText;
    std::string m_description;
    std::string m_triggerSet = "Default";
    std::string m_macroSet = "Default";
    std::string m_aliasSet = "Default";
    std::string m_speedWalkSet = "Default";
    // Not part of the world list file: kept in the settings file beside it.
    WorldSettings m_settings;
};
