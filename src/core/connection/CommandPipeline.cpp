#include "connection/CommandPipeline.h"

#include "connection/CommandValues.h"
#include "connection/TextBuffer.h"
#include "gamedata/GameData.h"
#include "model/Rules.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <climits>
#include <cstring>

namespace {

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiUpper(text[i]) != AsciiUpper(prefix[i]))
            return false;
    return true;
}

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The repeat count as the standard library's atoi reads it: white space, a
// sign, digits. Values past the range of int are held at its ends rather than
// overflowing.
long long ReadCount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return negative ? -value : value;
}

const CSpeedWalk* FindDirection(const CSpeedWalkArray* set, char c) {
    if (!set)
        return nullptr;
    const char key = AsciiUpper(c);
    for (int i = 0; i < set->GetCount(); ++i) {
        const CSpeedWalk* walk = set->GetSpeedWalk(i);
        // An empty key reads as its terminating zero, as the stored string
        // would; it then stands for the end of the directions.
        const char first = walk->GetName().empty() ? '\0' : walk->GetName()[0];
        if (AsciiUpper(first) == key)
            return walk;
    }
    return nullptr;
}

} // namespace

CommandContext CommandContextFor(const CMudDoc& doc, const CWorld* world, bool localEcho,
                                 bool connected) {
    CommandContext context;
    context.hasWorld = world != nullptr;
    if (world) {
        context.aliases = doc.FindAliasSet(world->m_aliasSet);
        context.speedWalks = doc.FindSpeedWalkSet(world->m_speedWalkSet);
        context.variables = &world->m_settings.variables;
    }
    context.settings.stackingEnabled = doc.m_stackingEnabled != 0;
    context.settings.stackingChar = doc.m_stackingChar;
    context.settings.speedWalkEnabled = doc.m_speedWalkEnabled != 0;
    context.settings.speedWalkPrefix = doc.m_speedWalkPrefix;
    context.localEcho = localEcho;
    context.connected = connected;
    return context;
}

std::string TranslateAlias(const std::string& command, const CAliasArray* aliases,
                           CharacterSet charset) {
    if (!aliases)
        return command;
    for (int i = 0; i < aliases->GetCount(); ++i) {
        const CAlias* alias = aliases->GetAlias(i);
        if (alias->Matches(command.c_str(), charset))
            return alias->Translate(command.c_str(), charset);
    }
    return command;
}

std::string StackCommands(std::string text, std::string_view stackingChar) {
    if (stackingChar.empty() || stackingChar[0] == '\0')
        return text;
    for (char& c : text)
        if (c == stackingChar[0])
            c = '\n';
    return text;
}

std::string SpeedwalkExpand(std::string_view directions, const CSpeedWalkArray* set,
                            std::vector<std::string>& reports) {
    std::string result;
    std::size_t pos = 0;
    while (pos < directions.size()) {
        long long count = 1;
        if (const long long number = ReadCount(directions.substr(pos)); number != 0) {
            count = number;
            while (pos < directions.size() && directions[pos] >= '0' && directions[pos] <= '9')
                ++pos;
        }
        // A count with no direction after it leaves the read position on the
        // end: the direction read there is the terminating zero.
        const char c = pos < directions.size() ? directions[pos] : '\0';
        const CSpeedWalk* walk = FindDirection(set, c);
        if (!walk && c != ' ' && c != ';')
            reports.push_back(FormatText("%%%%%% Invalid char in speedwalk string: '%c'\n", c));
        if (pos < directions.size())
            ++pos;
        if (walk)
            for (long long i = 0; i < count && result.size() < kTextBufferSize; ++i) {
                result += walk->m_text;
                result += '\n';
            }
    }
    return result;
}

CommandOutcome RunCommand(std::string_view command, const CommandContext& context) {
    CommandOutcome outcome;
    // A command travels as a zero-terminated text: nothing after a zero byte
    // belongs to it.
    std::string working(command.substr(0, command.find('\0')));

    if (context.hasWorld) {
        working = TranslateAlias(working, context.aliases, context.charset);
        working.resize(std::strlen(working.c_str()));
    }

    if (context.settings.stackingEnabled)
        working = StackCommands(std::move(working), context.settings.stackingChar);

    // Whether the line is a speedwalk is decided on the text the player
    // typed, and its directions are read from that text too: a game's value
    // filled in later ("/w3n2e") must never become walking commands. Values
    // come in last, after stacking as well, so that a stacking character in
    // one stays text and cannot split the command.
    const std::string& prefix = context.settings.speedWalkPrefix;
    // An empty prefix (only a damaged file can hold one while speedwalking is
    // on) would turn every command into directions; it matches nothing.
    if (context.hasWorld && context.settings.speedWalkEnabled && !prefix.empty() &&
        StartsWithNoCase(working, prefix)) {
        working = SpeedwalkExpand(std::string_view(working).substr(prefix.size()),
                                  context.speedWalks, outcome.shown);
    }

    working = ExpandCommandValues(working, {context.gameData, context.variables},
                                  &outcome.unknownVariables);

    std::string lines = FitCommandLines(working + '\n');
    if (context.localEcho)
        outcome.shown.push_back(lines);
    if (context.connected)
        outcome.queued = std::move(lines);
    return outcome;
}
