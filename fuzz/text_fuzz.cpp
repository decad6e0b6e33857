// Any byte stream from a server, cut into reads anywhere, goes through the
// hold-back, the line store and the painting walk without a crash or a read
// outside a buffer, and every stored line stays well formed.
#include "connection/HeldTail.h"
#include "display/Escape.h"
#include "display/LineRuns.h"
#include "display/OutputBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    TextSettings settings;
    settings.wordWrap = data[0] & 1;
    settings.indentWrapped = data[0] & 2;
    settings.bellSound = data[0] & 4;
    settings.wrapToScreen = data[0] & 8;
    settings.screenColumns = data[1];
    // Read sizes come from the stream too, so cuts fall everywhere.
    const std::size_t step = 1 + data[2] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data) + 3, size - 3);

    HeldTail tail;
    OutputBuffer buffer;
    std::size_t from = 0;
    while (from < stream.size()) {
        auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
            std::size_t n = std::min({max, step, stream.size() - from});
            std::copy_n(stream.data() + from, n, dest);
            from += n;
            return static_cast<long>(n);
        });
        if (!block || block->size() >= HeldTail::kBlockSize)
            std::abort();
        buffer.AddText(*block, settings);
    }

    UserColours colours(kLightGrey, kBlack);
    ColourState state(colours);
    if (buffer.LineCount() > OutputBuffer::kMaxLines)
        std::abort();
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        std::string_view line = buffer.Line(i);
        if (line.size() >= OutputBuffer::kLineBufferSize)
            std::abort();
        for (char c : line) {
            auto u = static_cast<unsigned char>(c);
            if (!((u >= 0x20 && u <= 0x7E) || c == kEsc))
                std::abort();
        }
        std::size_t columns = 0;
        LineRuns runs(line, state, colours);
        for (TextRun run; runs.Next(run);) {
            if (run.text.empty() || static_cast<std::size_t>(run.column) != columns)
                std::abort();
            columns += run.text.size();
        }
        if (columns != StripEscapes(line).size())
            std::abort();
    }
    return 0;
}
