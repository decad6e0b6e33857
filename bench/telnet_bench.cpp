// What the telnet layer costs per byte of server text: a stream with no
// commands (the pass-through every raw server gets), one with a prompt end
// and an answered request every few lines, and a compressed stream,
// counted in inflated bytes. Besides, what a hostile server's shapes cost:
// an option turned on and off thousands of times in one read.
#include "connection/TelnetLayer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>

namespace {

std::string Text(bool commands) {
    std::string text;
    for (int i = 0; text.size() < 4 * 1024 * 1024; ++i) {
        text += "\x1b[1;31mYour slash hits the orc.\x1b[0m The orc is bleeding.\r\n";
        if (commands && i % 8 == 0)
            text += "<100hp 50m> \xff\xf9\xff\xfa\x18\x01\xff\xf0";
    }
    return text;
}

std::string Compressed(const std::string& plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), 6);
    out.resize(size);
    return std::string("\xff\xfb\x56\xff\xfd\x18\xff\xfa\x56\xff\xf0", 11) + out;
}

void Drain(benchmark::State& state, const std::string& wire, std::size_t textBytes) {
    for (auto _ : state) {
        TelnetLayer layer;
        std::size_t got = 0;
        for (std::size_t at = 0; at < wire.size(); at += 32717) {
            layer.Feed(std::string_view(wire).substr(at, 32717));
            while (layer.HasPending()) {
                got += layer.Pull(32717).data.size();
                benchmark::DoNotOptimize(layer.TakeReplies());
            }
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * textBytes));
}

void BM_PassThrough(benchmark::State& state) {
    static const std::string text = Text(false);
    Drain(state, text, text.size());
}
BENCHMARK(BM_PassThrough)->Unit(benchmark::kMillisecond);

void BM_PromptsAndRequests(benchmark::State& state) {
    static const std::string text = Text(true);
    Drain(state, text, text.size());
}
BENCHMARK(BM_PromptsAndRequests)->Unit(benchmark::kMillisecond);

void BM_Compressed(benchmark::State& state) {
    static const std::string text = Text(true);
    static const std::string wire = Compressed(text);
    Drain(state, wire, text.size());
}
BENCHMARK(BM_Compressed)->Unit(benchmark::kMillisecond);

// 64 KiB of WILL/WONT of an option with a reader, then a line: each WONT
// is news of the option, all in one pull.
void BM_OptionToggleFlood(benchmark::State& state) {
    struct Reader : TelnetOptionReader {
        unsigned char Option() const override { return 201; }
        Result Read(std::string_view) override { return {}; }
    };
    std::string wire;
    while (wire.size() < 64 * 1024)
        wire += "\xff\xfb\xc9\xff\xfc\xc9";
    wire += "the line after\r\n";
    for (auto _ : state) {
        TelnetLayer layer;
        layer.AddReader(std::make_shared<Reader>());
        layer.Feed(wire);
        std::size_t events = 0;
        while (layer.HasPending()) {
            events += layer.Pull(32717).events.size();
            benchmark::DoNotOptimize(layer.TakeReplies());
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_OptionToggleFlood)->Unit(benchmark::kMillisecond);

} // namespace
