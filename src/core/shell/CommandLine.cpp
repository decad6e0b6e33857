#include "shell/CommandLine.h"

#include "editors/FieldText.h"
#include "persistence/MudDoc.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The command line comes as UTF-8 while an older world list holds its names
// in Windows-1252: a name that shows the same is the same world.
CWorld* FindWorldAsShown(const CMudDoc& doc, std::string_view typed) {
    const std::string shown = ShownText(typed);
    for (const auto& world : doc.m_worlds)
        if (world && NamesEqual(ShownText(world->m_name), shown))
            return world.get();
    return nullptr;
}

} // namespace

std::string TrimCommandLine(std::string_view raw) {
    std::size_t begin = 0;
    while (begin < raw.size() && IsBlank(raw[begin]))
        ++begin;
    std::string copy(raw.substr(begin, kMaxCommandLine));
    while (!copy.empty() && IsBlank(copy.back()))
        copy.pop_back();
    return copy;
}

HostAndPort SplitHostAndPort(const std::string& text) {
    HostAndPort out;
    std::size_t digits = text.size();
    while (digits > 0 && IsDigit(text[digits - 1]))
        --digits;
    if (digits == text.size()) {
        out.host = text;
        return out;
    }
    unsigned long value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        if (value > 65535) {
            out.portValid = false;
            break;
        }
    }
    out.port = out.portValid ? static_cast<std::uint16_t>(value) : 0;
    out.host = text.substr(0, digits);
    while (!out.host.empty() && IsBlank(out.host.back()))
        out.host.pop_back();
    return out;
}

std::string CommandLineUsage(std::string_view typed) {
    return "Could not find world '" + std::string(typed) +
           "'\nUsage: TARN32 worldname\n   or: TARN32 hostname port";
}

CommandLineOutcome ResolveCommandLine(CMudDoc& doc, std::string_view raw) {
    CommandLineOutcome out;
    const std::string line = TrimCommandLine(raw);
    if (line.empty())
        return out;
    if ((out.world = doc.FindWorld(line, 0)) || (out.world = FindWorldAsShown(doc, line)))
        return out;

    const HostAndPort split = SplitHostAndPort(line);
    if (split.portValid) {
        if ((out.world = doc.FindWorld(split.host, split.port)))
            return out;
    }
    if (!split.portValid || split.port == 0) {
        out.message = CommandLineUsage(raw);
        return out;
    }
    auto world = std::make_shared<CWorld>();
    world->m_name = split.host;
    world->m_host = split.host;
    world->m_port = split.port;
    doc.AddWorld(world);
    out.world = world.get();
    out.added = true;
    return out;
}
