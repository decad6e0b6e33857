// The client's cost of one game data message in the shapes a hostile server
// sends: the telnet layer, the GMCP or MSDP reader, the merge into the tree
// and the gauges bar's look at the tree that follows each change. Each
// iteration is one message into a tree that already holds what the shape
// left before, as it is on a live connection. The goal is at most 5 ms a
// message in every shape.

#include "connection/TelnetLayer.h"
#include "gamedata/GameData.h"
#include "gamedata/GameSummary.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string IAC = "\xFF", WILL = "\xFB", SB = "\xFA", SE = "\xF0", GMCP = "\xC9",
                  MSDP = "\x45";

std::string Sb(const std::string& option, const std::string& payload) {
    return IAC + SB + option + payload + IAC + SE;
}

// Short distinct names, so that thousands fit one 64 KiB message.
std::string Name(int i) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    do {
        out += digits[i % 62];
        i /= 62;
    } while (i > 0);
    return out;
}

struct Client {
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    TelnetLayer layer;

    Client() {
        layer.AddReader(std::make_shared<GmcpReader>(data, "bench"));
        layer.AddReader(std::make_shared<MsdpReader>(data));
        Receive(IAC + WILL + GMCP + IAC + WILL + MSDP);
        layer.TakeReplies();
    }
    // One read of the socket, and the refresh of the bar after it.
    void Receive(const std::string& bytes) {
        layer.Feed(bytes);
        while (layer.HasPending())
            benchmark::DoNotOptimize(layer.Pull(1 << 20));
        benchmark::DoNotOptimize(GaugesOf(*data));
        benchmark::DoNotOptimize(RoomOf(*data));
    }
};

void Run(benchmark::State& state, Client& client, const std::vector<std::string>& messages) {
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        const std::string& m = messages[i++ % messages.size()];
        client.Receive(m);
        bytes += m.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["nodes"] = static_cast<double>(client.data->Nodes());
    state.counters["held_MiB"] = static_cast<double>(client.data->Bytes()) / (1 << 20);
}

// One object of 7 400 keys in a 64 KiB message, again and again.
void BM_OneHugeObject(benchmark::State& state) {
    std::string json = "{";
    for (int k = 0; k < 7400; ++k)
        json += (k ? ",\"" : "\"") + Name(k) + "\":1";
    Client client;
    Run(state, client, {Sb(GMCP, "Huge.Object " + json + "}")});
}

// MSDP blocks of 9 000 variables, 64 KiB each.
void BM_MsdpBlocks(benchmark::State& state) {
    std::vector<std::string> blocks;
    for (int b = 0; b < 4; ++b) {
        std::string payload;
        for (int i = 0; i < 9000; ++i)
            payload += "\x01" + Name(i) + "\x02" + std::to_string(b);
        blocks.push_back(Sb(MSDP, payload));
    }
    Client client;
    Run(state, client, blocks);
}

// Small messages into a package that is already full.
void BM_SmallMessagesIntoAFullPackage(benchmark::State& state) {
    std::string json = "{";
    for (int k = 0; k < 7400; ++k)
        json += (k ? ",\"" : "\"") + Name(k) + "\":1";
    Client client;
    client.Receive(Sb(GMCP, "Char.Vitals " + json + "}"));
    std::vector<std::string> small;
    for (int i = 0; i < 100; ++i)
        small.push_back(Sb(GMCP, "Char.Vitals {\"hp\":" + std::to_string(i) + ",\"maxhp\":100}"));
    Run(state, client, small);
}

// 2 400 numeric keys, each with its maximum beside it (as many as fit 64 KiB).
void BM_NumericKeysWithMaxima(benchmark::State& state) {
    std::string json = "{";
    for (int k = 0; k < 2400; ++k)
        json += (k ? ",\"" : "\"") + std::to_string(k) + "\":1,\"max" + std::to_string(k) + "\":2";
    Client client;
    Run(state, client, {Sb(GMCP, "Char.Vitals " + json + "}")});
}

// Messages of one 60 KiB text each, under 9 900 names (made as they are
// sent: all of them at once would take 600 MB).
void BM_LongTexts(benchmark::State& state) {
    const std::string text(60 * 1024, 'x');
    Client client;
    int i = 0;
    std::string message;
    for (auto _ : state) {
        state.PauseTiming();
        message = Sb(GMCP, "Big.S" + std::to_string(i++ % 9900) + " {\"s\":\"" + text + "\"}");
        state.ResumeTiming();
        client.Receive(message);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["nodes"] = static_cast<double>(client.data->Nodes());
    state.counters["held_MiB"] = static_cast<double>(client.data->Bytes()) / (1 << 20);
}

} // namespace

BENCHMARK(BM_OneHugeObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MsdpBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallMessagesIntoAFullPackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumericKeysWithMaxima)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTexts)->Unit(benchmark::kMillisecond);
