/*
 * Feeds blocks of server text into an OutputBuffer, using settings taken from the input, and
 * prints the stored lines. Every setting is read and checked before the first block is added, so
 * one settings object applies to all blocks. The buffer is then read back from its highest line
 * index down to 0, listing lines oldest first. Display widths are added only when a charset was
 * named.
 */
#include "Commands.h"
#include "Json.h"

#include "display/OutputBuffer.h"
#include "display/Selection.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kRender = {
    "render", "show blocks of server text as the output window stores them",
    "usage: tarnctl render < input.json\n\n"
    "Input: {\"blocks\":[..],\"columns\":80,\"wrapScreen\":0,\"word\":0,\"indent\":0}\n"
    "Appends each block, in order, to an empty scroll-back store: escape\n"
    "sequences, line ends, tabs, wrapping at 80 columns (or at \"columns\" with\n"
    "\"wrapScreen\" on), word wrap and indented continuation lines, the last\n"
    "500 lines. Prints {\"lines\":[oldest .. newest, colour sequences verbatim],\n"
    "\"newestComplete\":true or false}.\n"
    "With \"charset\" (\"auto\", \"utf-8\", \"windows-1252\" or \"7bit\"; without it\n"
    "7-bit), 8-bit bytes are read in that character set, columns count display\n"
    "columns, and the output adds \"widths\": each line's display width.\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kRender);

int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kRender, "unexpected arguments");
    OutputBuffer buffer;
    bool charsetGiven = false;
    CharacterSet charset = CharacterSet::SevenBit;
    try {
        const json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        TextSettings settings;
        const long long columns = IntField(in, "columns", 80);
        // The range is checked on the long long before the narrowing cast, so values beyond int
        // never reach screenColumns.
        if (columns < 1 || columns > 32766)
            throw JsonError("columns must be from 1 to 32766");
        settings.screenColumns = static_cast<int>(columns);
        // IntField also accepts booleans, so true or any nonzero number switches these options on.
        settings.wrapToScreen = IntField(in, "wrapScreen", 0) != 0;
        settings.wordWrap = IntField(in, "word", 0) != 0;
        settings.indentWrapped = IntField(in, "indent", 0) != 0;
        charset = CharsetField(in, &charsetGiven);
        settings.charset = charset;
        for (const json& block : ArrayField(in, "blocks"))
            buffer.AddText(JsonToBytes(block, "blocks"), settings);
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl render: %s\n", e.what());
        return 1;
    }
    json lines = json::array();
    json widths = json::array();
    // Index LineCount()-1 is the oldest line and 0 the newest, so counting down prints them oldest
    // first.
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        lines.push_back(BytesToJson(std::string(buffer.Line(i))));
        // Widths are computed for every line but printed only when "charset" was in the input.
        widths.push_back(LineColumns(buffer.Line(i), charset));
    }
    json out = {{"lines", lines}, {"newestComplete", buffer.IsNewestLineComplete()}};
    if (charsetGiven)
        out["widths"] = widths;
    PrintJson(out);
    return 0;
}

} // namespace
