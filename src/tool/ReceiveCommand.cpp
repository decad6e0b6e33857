/*
 * Shows how the connection cuts socket reads into blocks, by feeding each JSON read through a
 * HeldTail and listing every block it posts. Each entry of "reads" stands for one readable
 * notification. The inner loop keeps reading from that entry until it is used up, with a lambda
 * playing the socket: it copies at most the requested number of bytes and returns how many it
 * gave.
 */
#include "Commands.h"
#include "Json.h"

#include "connection/HeldTail.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kReceive = {
    "receive", "cut socket reads into the blocks the world window gets",
    "usage: tarnctl receive < input.json\n\n"
    "Input: {\"reads\":[..]}: the bytes the server's socket holds at each\n"
    "readable notification, in order.\n"
    "Reads them as the connection does: at most 32717 bytes a read (the rest\n"
    "stays for further reads), an escape sequence cut off at the end of a read\n"
    "held back and put in front of the next one. An empty read is a closed\n"
    "connection: it posts nothing, and a held-back piece is dropped. Prints\n"
    "{\"blocks\":[each posted block, in order]}.\n"
    "With \"charset\" (\"auto\", \"utf-8\", \"windows-1252\" or \"7bit\"; without it\n"
    "7-bit), the sets but 7-bit hold back any cut CSI or OSC sequence up to 64\n"
    "bytes (a longer one is dropped) and a UTF-8 character cut in two.\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kReceive);

int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kReceive, "unexpected arguments");
    json blocks = json::array();
    try {
        const json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        HeldTail tail;
        tail.SetCharacterSet(CharsetField(in));
        for (const json& entry : ArrayField(in, "reads")) {
            const std::string waiting = JsonToBytes(entry, "reads");
            // taken counts the bytes of this entry already handed out. The do-while below makes
            // one read even for an empty entry, so a closed connection reaches ReadBlock as a
            // zero-byte read.
            std::size_t taken = 0;
            // One notification, then as many reads as it takes to empty the
            // socket, as un-pausing does.
            do {
                // Advancing taken is what ends the do-while. For example, a 40000-byte entry under
                // the 32717-byte limit the help states gives one read of 32717 bytes, then one of
                // 7283.
                auto block = tail.ReadBlock([&](char* dest, std::size_t max) -> long {
                    const std::size_t n = std::min(max, waiting.size() - taken);
                    std::memcpy(dest, waiting.data() + taken, n);
                    taken += n;
                    return static_cast<long>(n);
                });
                // An empty result posts nothing, so no block is listed for that read.
                if (block)
                    blocks.push_back(BytesToJson(*block));
            } while (taken < waiting.size());
        }
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl receive: %s\n", e.what());
        return 1;
    }
    PrintJson({{"blocks", blocks}});
    return 0;
}

} // namespace
