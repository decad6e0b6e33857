// A trigger pack of any content, imported into a sounds folder, either adds
// one set or leaves the set list as it was, and never writes a file outside
// the sounds folder.
#include "QuietUi.h"

#include "model/SetList.h"
#include "model/Trigger.h"
#include "persistence/TriggerPack.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path root, sounds, pack;
    Folders() {
        root = fs::temp_directory_path() / ("tarn_pack_fuzz_" + std::to_string(::getpid()));
        sounds = root / "a" / "Sounds";
        pack = root / "in.tpk";
    }
};

std::size_t countFilesOutsideSounds(const Folders& f) {
    std::size_t n = 0;
    for (auto& e : fs::recursive_directory_iterator(f.root)) {
        if (e.path() == f.pack || e.path().parent_path() == f.sounds || e.path() == f.sounds ||
            e.path() == f.root / "a")
            continue;
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folders f;
    fs::remove_all(f.root);
    fs::create_directories(f.sounds);
    {
        std::ofstream out(f.pack, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    QuietUi ui;
    CSetList sets(CTriggerArray::classCTriggerArray);
    sets.Add(std::make_unique<CTriggerArray>("Default"));
    bool added = ImportTriggerPackFile(sets, f.pack.string(), f.sounds.string(), ui);
    if (sets.GetCount() != (added ? 2 : 1))
        std::abort();
    if (countFilesOutsideSounds(f) != 0)
        std::abort();
    return 0;
}
