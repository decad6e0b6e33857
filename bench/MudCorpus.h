/*
 * Builds a seeded, repeatable byte stream that imitates MUD server output, then cuts it into
 * socket-sized reads. One xorshift generator drives every choice. Each Append helper writes one
 * kind of piece onto a shared string. MakeMudCorpus draws weighted piece kinds until the size is
 * reached, and SplitIntoReads slices the result with a generator of its own. Since the generator
 * is the only state, equal seeds give equal bytes, provided the order of draws stays the same.
 */
#pragma once

// A generated stream of what a MUD server sends: room descriptions, combat,
// tells, who lists with tabs, prompts without line ends, colour sequences,
// cursor and erase sequences, bells, telnet negotiation and a few Latin-1
// bytes. Deterministic for a seed, so runs compare.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mudcorpus {

class Random {
public:
    // The multiply and +1 spread small seeds apart; seed 0 starts the state at 1 rather than at
    // zero, where the shifts below would keep returning zero forever.
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // One xorshift step with shifts 13, 7 and 17; the new state is also the returned value.
    std::uint64_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // 0 <= value < n
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // N comes from the array type, so every entry of a fixed list is reachable without passing its
    // length.
    template <class T, std::size_t N> const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

private:
    std::uint64_t m_state;
};

inline const char* const kWords[] = {
    "the",      "a",       "old",    "stone",   "path",    "winds",   "north",  "through",
    "dark",     "forest",  "where",  "ancient", "trees",   "tower",   "above",  "you",
    "and",      "moss",    "covers", "every",   "surface", "distant", "bells",  "ring",
    "from",     "village", "market", "square",  "is",      "crowded", "with",   "merchants",
    "shouting", "their",   "prices", "cold",    "wind",    "blows",   "across", "hills"};
inline const char* const kMobs[] = {"the goblin",  "a cave troll",    "the city guard",
                                    "a giant rat", "the necromancer", "a wild boar"};
inline const char* const kHits[] = {"scratch", "graze",    "hit",      "injure",    "wound",
                                    "maul",    "decimate", "MASSACRE", "OBLITERATE"};
inline const char* const kNames[] = {"Gandalf", "Aragorn", "Lyra", "Thorin", "Mira", "Zed"};
inline const char* const kColours[] = {"\x1b[0m",       "\x1b[1;31m", "\x1b[32m", "\x1b[1;33m",
                                       "\x1b[34m",      "\x1b[1;35m", "\x1b[36m", "\x1b[1;37m",
                                       "\x1b[0;37;40m", "\x1b[1m"};

// Words are joined by single spaces, and the ". " ending lets sentences be appended back to back;
// words = 0 gives just ". ".
inline void AppendSentence(std::string& out, Random& rnd, int words) {
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += rnd.Pick(kWords);
    }
    out += ". ";
}

// A bold cyan title, then a paragraph of 3 to 6 sentences of 6 to 15 words each. The wrap coin is
// drawn before the paragraph, so reordering these draws changes every later byte for a given seed.
inline void AppendRoom(std::string& out, Random& rnd) {
    out += "\x1b[1;36m";
    out += "The ";
    out += rnd.Pick(kWords);
    out += " ";
    out += rnd.Pick(kWords);
    out += "\x1b[0m\r\n";
    // Servers wrap descriptions themselves, some at 79 columns, some not at all.
    const bool serverWraps = rnd.Below(2) == 0;
    std::string paragraph;
    for (int s = 0, n = 3 + static_cast<int>(rnd.Below(4)); s < n; ++s)
        AppendSentence(paragraph, rnd, 6 + static_cast<int>(rnd.Below(10)));
    if (serverWraps) {
        std::size_t column = 0;
        for (char c : paragraph) {
            // A space that arrives after more than 70 columns becomes CRLF and is dropped. A line
            // therefore ends just past column 70 plus the word that crossed it.
            if (c == ' ' && column > 70) {
                out += "\r\n";
                column = 0;
                continue;
            }
            out += c;
            ++column;
        }
    } else {
        out += paragraph;
    }
    out += "\r\n\x1b[32m[Exits: north east south]\x1b[0m\r\n";
    // 0xE9 is a single Latin-1 byte, which is not valid UTF-8 on its own.
    if (rnd.Below(3) == 0)
        out += "A small caf\xe9 sign hangs here.\r\n";
}

inline void AppendCombat(std::string& out, Random& rnd) {
    out += "Your slash ";
    out += rnd.Below(2) ? "\x1b[1;31m" : "\x1b[31m";
    out += rnd.Pick(kHits);
    out += "\x1b[0m ";
    out += rnd.Pick(kMobs);
    out += "!\r\n";
    out += rnd.Pick(kMobs);
    out += "'s bite ";
    out += rnd.Pick(kHits);
    out += "s you.\r\n";
}

inline void AppendTell(std::string& out, Random& rnd) {
    out += "\x1b[1;35m";
    out += rnd.Pick(kNames);
    out += " tells you '";
    AppendSentence(out, rnd, 3 + static_cast<int>(rnd.Below(8)));
    out += "'\x1b[0m\r\n";
    // A bell follows one tell in four.
    if (rnd.Below(4) == 0)
        out += "\x07";
}

inline void AppendWho(std::string& out, Random& rnd) {
    out += "Name\tLevel\tClass\r\n";
    // Two to six rows, tab-separated, with a colour sequence in front of each class and a reset
    // after it.
    for (int i = 0, n = 2 + static_cast<int>(rnd.Below(5)); i < n; ++i) {
        out += rnd.Pick(kNames);
        out += "\t";
        out += std::to_string(1 + rnd.Below(50));
        out += "\t";
        out += rnd.Pick(kColours);
        out += rnd.Below(2) ? "Warrior" : "Mage";
        out += "\x1b[0m\r\n";
    }
}

// A prompt ends without a line end; some servers follow it with telnet GA.
inline void AppendPrompt(std::string& out, Random& rnd) {
    out += "\r\n\x1b[1;32m<";
    out += std::to_string(rnd.Below(500));
    out += "hp ";
    out += std::to_string(rnd.Below(300));
    out += "m ";
    out += std::to_string(rnd.Below(400));
    out += "mv>\x1b[0m ";
    // FF F9 is telnet IAC GA, sent after half of the prompts.
    if (rnd.Below(2) == 0)
        out += "\xff\xf9";
}

inline void AppendScreenControl(std::string& out, Random& rnd) {
    // Either clear the screen and home the cursor, or erase the line and return to column 1.
    out += rnd.Below(2) ? "\x1b[2J\x1b[1;1H" : "\x1b[2K\r";
    out += "\x1b[1;33mWelcome back!\x1b[0m\r\n";
}

// About `bytes` of stream (a little more, to finish the last piece).
inline std::string MakeMudCorpus(std::size_t bytes, std::uint64_t seed = 1) {
    Random rnd(seed);
    std::string out;
    out.reserve(bytes + 4096);
    // Size is checked only before each piece, so the result overshoots by at most one piece; the
    // extra 4096 reserved bytes make room for it.
    while (out.size() < bytes) {
        // Weights out of 20: rooms 4, combat 6, tells 3, who 1, screen control 1, prompts 5 (cases
        // 15 to 19).
        switch (rnd.Below(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
            AppendRoom(out, rnd);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            AppendCombat(out, rnd);
            break;
        case 10:
        case 11:
        case 12:
            AppendTell(out, rnd);
            break;
        case 13:
            AppendWho(out, rnd);
            break;
        case 14:
            AppendScreenControl(out, rnd);
            break;
        default:
            AppendPrompt(out, rnd);
            break;
        }
    }
    return out;
}

// Cuts a stream into reads of varied sizes, as a socket delivers it: mostly
// small packets, sometimes a full read.
inline std::vector<std::string>
SplitIntoReads(const std::string& stream, std::size_t maxRead = 32717, std::uint64_t seed = 2) {
    Random rnd(seed);
    std::vector<std::string> reads;
    for (std::size_t pos = 0; pos < stream.size();) {
        // One read in eight asks for maxRead, the rest for 64 to 4159 bytes. The clamp also keeps
        // each read within maxRead and the bytes left, so the last read may be shorter.
        std::size_t n = rnd.Below(8) == 0 ? maxRead : 64 + rnd.Below(4096);
        n = std::min(n, std::min(maxRead, stream.size() - pos));
        reads.push_back(stream.substr(pos, n));
        pos += n;
    }
    return reads;
}

} // namespace mudcorpus
