#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmur {

// The program's arguments: `velmur-addshape [FILE]`, `--help`, `--version`, or one command of
// the form `--name ARG...` run without opening the editor.
struct CommandLine {
    // A command run instead of the editor: its arguments, its exit code.
    using Handler = int (*)(const std::vector<std::string>& arguments);
    struct Command {
        const char* name;       // "--export-obj"
        const char* arguments;  // for the usage: "FILE OUT.obj"
        const char* summary;
        Handler run;
    };

    // The commands the program knows.
    static const std::vector<Command>& commands();

    // Reads argv; false, with the reason in error, when the arguments make no sense.
    [[nodiscard]] bool parse(int argc, const char* const argv[]);
    // The editor's keys and mouse buttons, one per line, after a title line.
    static const char* keyTable();
    // Where the program reads and writes its files, after a title line.
    static const char* filesTable();
    // Usage, commands, the editor's keys and its files.
    static void printUsage(std::ostream& out, const std::string& program);

    std::string file;  // empty: the default save of the data directory
    bool help = false;
    bool version = false;
    const Command* command = nullptr;
    std::vector<std::string> commandArguments;
    std::string error;
};

}  // namespace velmur
