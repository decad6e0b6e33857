// Any text as the world settings file beside the world list is read into
// the worlds entry by entry or refused as a whole; what was read (values
// that could not be, too) writes out and reads back to the same settings.
#include "model/World.h"
#include "persistence/WorldSettingsFile.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

WorldRecords Worlds() {
    WorldRecords worlds;
    for (const char* name : {"Dune", "Caf\xE9", "Dune", ""}) {
        auto w = std::make_shared<CWorld>();
        w->m_name = name;
        worlds.push_back(w);
    }
    return worlds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    WorldRecords worlds = Worlds();
    WorldSettingsRead read;
    try {
        read = ReadWorldSettingsText(text, worlds);
    } catch (const WorldSettingsError&) {
        // Refused as a whole: nothing of it reached the worlds.
        for (const auto& w : worlds)
            if (!w->m_settings.IsDefault())
                std::abort();
        return 0;
    }
    const std::string written = WorldSettingsText(worlds, read.otherKeys, read.keptEntries);
    WorldRecords again = Worlds();
    WorldSettingsRead readAgain;
    try {
        readAgain = ReadWorldSettingsText(written, again);
    } catch (const WorldSettingsError&) {
        std::abort(); // what this version writes it must read
    }
    for (std::size_t i = 0; i < worlds.size(); ++i)
        if (!(worlds[i]->m_settings == again[i]->m_settings))
            std::abort();
    if (WorldSettingsText(again, readAgain.otherKeys, readAgain.keptEntries) != written)
        std::abort();
    return 0;
}
