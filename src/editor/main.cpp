#include <iostream>

#include "editor/ApplicationAddShape.h"

int main() {
    std::cout << "Add shape Application" << std::endl;
    velmur::ApplicationAddShape application;
    application.loadModels = false;
    application.viewAngle = 0.5f;
    application.name = "Test Add Shape";
    application.setup();
    // run() ends the process.
    application.run();
}
