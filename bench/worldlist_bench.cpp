// Loading and saving a large world list: 10 000 worlds and 100 000 triggers
// spread over 100 sets, through the real file path (atomic save included).
#include "persistence/MudDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Names the file by process id, so two benchmark processes running at once do not write over each
// other's file.
std::string benchPath() {
    return (std::filesystem::temp_directory_path() /
            ("tarn_bench_" + std::to_string(::getpid()) + ".mud"))
        .string();
}

// Builds 100 sets of 1000 triggers each, then 10 000 worlds. World w names set w % 100 (world 250
// uses "Set 50"), so every set a world names exists. Its port, 4000 + w % 1000, stays within 4000
// to 4999.
void fill(CMudDoc& doc) {
    doc.OnNewDocument();
    for (int s = 0; s < 100; ++s) {
        auto set = std::make_shared<CTriggerArray>("Set " + std::to_string(s));
        for (int t = 0; t < 1000; ++t)
            set->Add(std::make_unique<CTrigger>("word" + std::to_string(t) + " tells you *",
                                                "tell %1 ack", "sounds/ding.wav"));
        doc.m_triggerSets.Add(set);
    }
    for (int w = 0; w < 10000; ++w) {
        auto world = std::make_shared<CWorld>();
        world->m_name = "World " + std::to_string(w);
        world->m_host = "mud" + std::to_string(w) + ".example.org";
        world->m_port = static_cast<std::uint16_t>(4000 + w % 1000);
        world->m_connectText = "connect player secret";
        world->m_description = "A world with a description of a typical length for the list.";
        world->m_triggerSet = "Set " + std::to_string(w % 100);
        doc.AddWorld(world);
    }
}

void BM_SaveLargeWorldList(benchmark::State& state) {
    CMudDoc doc({});
    fill(doc);
    std::string path = benchPath();
    // Every pass saves the same unchanged document to one path, so the final file size is the size
    // each pass wrote.
    for (auto _ : state)
        if (!doc.OnSaveDocument(path))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    // Removes the temporary file once timing ends.
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveLargeWorldList)->Unit(benchmark::kMillisecond);

void BM_LoadLargeWorldList(benchmark::State& state) {
    std::string path = benchPath();
    {
        CMudDoc doc({});
        fill(doc);
        doc.OnSaveDocument(path);
    }
    for (auto _ : state) {
        // A fresh document each pass, so every load starts empty instead of adding to an earlier
        // one.
        CMudDoc doc({});
        if (!doc.OnOpenDocument(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.GetWorldCount());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadLargeWorldList)->Unit(benchmark::kMillisecond);

} // namespace
