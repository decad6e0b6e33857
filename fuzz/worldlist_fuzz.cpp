// A world list file of any content loads or is refused with a message; a
// loaded one saves and loads again to the same document.
#include "persistence/Archive.h"
#include "persistence/MudDoc.h"
#include "QuietUi.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietUi ui;
    CMudDoc::Environment env;
    env.ui = &ui;
    env.legacyMacro = [](const std::string& key) { return "macro " + key; };
    CMudDoc doc(env);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemorySource source(bytes);
    CArchive ar(source, "fuzz.mud");
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    if (doc.IsSaveRefused())
        return 0;
    // What loaded must store and load again without error.
    StringSink first;
    {
        CArchive out(first);
        doc.Serialize(out);
    }
    CMudDoc again(env);
    MemorySource back(first.data());
    CArchive in(back);
    again.Serialize(in);
    StringSink second;
    {
        CArchive out(second);
        again.Serialize(out);
    }
    if (first.data() != second.data())
        std::abort();
    return 0;
}
