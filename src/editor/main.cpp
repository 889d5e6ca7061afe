#include <iostream>

#include "editor/ApplicationAddShape.h"
#include "editor/CommandLine.h"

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
