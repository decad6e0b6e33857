#pragma once

#include <string>
#include <vector>

// One tarnctl subcommand. Each command file registers itself with a static
// CommandRegistrar, so adding a command touches no other file.
struct Command {
    const char* name;
    const char* summary; // one line for the command list
    const char* help;    // the whole text of `tarnctl NAME --help`
    // args: everything after the command name. Returns the exit code:
    // 0 success, 1 the operation failed, 2 a wrong command line.
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<Command>& AllCommands();

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};

// Prints "tarnctl NAME: message" and the command's usage line to stderr;
// returns 2 for `return UsageError(...)`.
int UsageError(const Command& command, const std::string& message);
