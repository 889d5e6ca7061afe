#include <iostream>

#include "app/FileLocations.h"
#include "building/BuildingDocument.h"
#include "core/InputFile.h"
#include "editor/ApplicationAddShape.h"
#include "editor/CommandLine.h"
#include "editor/CommandSupport.h"

namespace {

// The file to edit and its journal, when they are there, must be files the editor can read
// whole: a device, a named pipe or a directory in their place would never end or never begin.
// False, with the one line that says why, for such a file.
bool readableWhole(const std::string& file, const std::string& program) {
    std::string journal;
    {
        // Finding the folders reads path.def, which the parser traces: not for the terminal.
        velmur::command::QuietEngine quiet;
        journal = velmur::FileLocations::ofThisProgram().journalFor(file);
    }
    for (const std::string& name : {file, journal}) {
        velmur::InputFile input;
        std::string error;
        if (!input.open(name, velmur::BuildingDocument::maxSaveBytes, "building save", error) &&
            input.refused()) {
            std::cerr << program << ": " << error << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    velmur::CommandLine arguments;
    const std::string program = "velmur-addshape";
    if (!arguments.parse(argc, argv)) {
        std::cerr << program << ": " << arguments.error << "\n"
                  << "Try '" << program << " --help'." << std::endl;
        return 2;
    }
    if (arguments.help) {
        velmur::CommandLine::printUsage(std::cout, program);
        return 0;
    }
    if (arguments.version) {
        std::cout << program << " " << velmur::ApplicationAddShape::versionText << std::endl;
        return 0;
    }
    if (arguments.command != nullptr) return arguments.command->run(arguments.commandArguments);
    if (!arguments.file.empty() && !readableWhole(arguments.file, program)) return 1;

    std::cout << "Add shape Application" << std::endl;
    velmur::ApplicationAddShape application;
    application.loadModels = false;
    application.viewAngle = 0.5f;
    application.name = "Test Add Shape";
    application.fileName = arguments.file;
    application.setup();
    // run() ends the process.
    application.run();
}
