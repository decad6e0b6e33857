/*
 * Entry point of the command-line tool. Each command file registers a Command during static
 * initialisation through CommandRegistrar, and main picks one by its first argument. registry
 * keeps the list in a function-local static, so the list exists whenever any registrar runs,
 * whatever order the files are initialised in. Exit status 2 marks a wrong command line, both here
 * and in UsageError.
 */
#include "Commands.h"

#include "shell/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

// Built on first use, which is safe even while other files' static objects are still being
// initialised.
std::vector<Command>& registry() {
    static std::vector<Command> commands;
    return commands;
}

void printOverview(std::FILE* out) {
    std::fputs("tarnctl - inspect and convert Tarn32 world lists, test triggers and commands\n\n"
               "usage: tarnctl COMMAND [ARGS...]\n"
               "       tarnctl COMMAND --help\n"
               "       tarnctl --version\n\n"
               "commands:\n",
               out);
    // Commands are listed in registration order, which follows the order of static initialisation
    // across files.
    for (const Command& c : AllCommands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fputs("\nTexts in JSON carry the files' 8-bit bytes: each byte is the character with\n"
               "the same code (Latin-1).\n",
               out);
}

} // namespace

const std::vector<Command>& AllCommands() { return registry(); }

CommandRegistrar::CommandRegistrar(const Command& command) { registry().push_back(command); }

int UsageError(const Command& command, const std::string& message) {
    std::fprintf(stderr, "tarnctl %s: %s\n\n%s", command.name, message.c_str(), command.help);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        printOverview(stderr);
        return 2;
    }
    std::string name = argv[1];
    // Global help goes to stdout with status 0, while a missing or unknown command prints the same
    // text to stderr with status 2.
    if (name == "--help" || name == "-h" || name == "help") {
        printOverview(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("tarnctl %s\n", ProgramVersion());
        return 0;
    }
    for (const Command& c : AllCommands()) {
        if (name != c.name)
            continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        // --help or -h anywhere among the arguments shows that command's help and exits 0 without
        // running it.
        for (const auto& a : args) {
            if (a == "--help" || a == "-h") {
                std::fputs(c.help, stdout);
                return 0;
            }
        }
        // The command's own return value becomes the exit status.
        return c.run(args);
    }
    std::fprintf(stderr, "tarnctl: unknown command '%s'\n\n", name.c_str());
    printOverview(stderr);
    return 2;
}
