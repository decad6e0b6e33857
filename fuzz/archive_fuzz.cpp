// Any byte sequence read as archived objects ends in objects or a typed
// archive error; never a crash, a read outside a buffer or a runaway
// allocation.
#include "model/Rules.h"
#include "model/SetList.h"
#include "model/Trigger.h"
#include "persistence/Archive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemorySource source(bytes);
    CArchive ar(source, "fuzz");
    try {
        // Objects of every kind, then sets, as the world list reads them.
        for (int i = 0; i < 8; ++i)
            ar.ReadObject(nullptr);
        CSetList list(CTriggerArray::classCTriggerArray);
        list.Serialize(ar);
        ar.ReadString();
        ar.ReadCount();
    } catch (const CArchiveException&) {
    }
    return 0;
}
