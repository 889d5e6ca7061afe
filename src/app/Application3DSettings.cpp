/*
 * Finds where the program's data and user files live, reads the configuration, and applies the
 * window and view settings it holds. initPath fixes path and locations, which initConfig,
 * fileLocations and the log use. initConfig reads config.def from path and lays the user's
 * configuration over it. initWindow and initView read the "View" element from that result; with no
 * configuration they keep the screen's or the fields' defaults. The settings are whole numbers,
 * each looked up by name inside a parser element.
 */
#include <iostream>
#include <memory>

#include "app/Application3D.h"
#include "app/ExecutablePath.h"
#include "core/InputFile.h"
#include "models/ModelManager.h"
#include "parser/Module.h"
#include "parser/Parser.h"
#include "parser/TextFile.h"
#include "render/GLHeaders.h"
#include "render/LoadedLibraries.h"
#include "world/World.h"

namespace velmur {

namespace {

// The whole text of a file read in text mode; false when it cannot be opened, is refused (said
// on the log) or is empty.
bool readText(const std::string& fileName, std::string& text) {
    InputFile file;
    std::string error;
    // Only a refused file is reported; a file that is missing or cannot be opened fails silently,
    // so a missing optional file makes no noise.
    if (!file.open(fileName, maxTextFileBytes, "configuration file", error)) {
        if (file.refused()) std::cout << "[ERROR] " << error << std::endl;
        return false;
    }
    // appendLines adds to text rather than replacing it, so callers pass an empty string.
    appendLines(file.stream(), text);
    return !text.empty();
}

// The parsed configuration file; null when it cannot be read or holds nothing. What parsed
// before an error is still used.
std::unique_ptr<Module> readConfig(const std::string& fileName) {
    std::string text;
    if (!readText(fileName, text)) return nullptr;
    Parser parser;
    (void)parser.parse(text);
    // The caller now owns the module, even when the parse stopped at an error.
    return std::unique_ptr<Module>(parser.detachModule());
}

// The top-level element of that name, searched from the first one.
BaseParserElement* topElement(Module* document, const std::string& name) {
    if (document == nullptr) return nullptr;
    // The search is reset first, so the element is found wherever an earlier lookup stopped.
    document->startAttributes();
    return document->getNextAttribute(name);
}

}  // namespace

bool Application3D::initPath() {
    // A path set before start-up wins: every folder (logs, saves, user config) is placed inside
    // it.
    if (!path.empty()) {
        locations = FileLocations::inFolder(path);
        setPath(path);
        return true;
    }
    std::string executable = ExecutablePath::fullPath();
    std::cout << "[information] Executable Path: " << executable << std::endl;
    locations = FileLocations::forExecutable(ExecutablePath::directoryOf(executable));
    setPath(locations.data);
    std::cout << "[information] Path directory: " << path << std::endl;
    std::cout << "[information] Please note that shaders are to be in subdirectory 'Shaders'"
              << std::endl;
    std::cout << "[information] .log file record all information for debugging" << std::endl;
    // Only an installed layout has separate user folders to create.
    if (locations.installed) {
        std::cout << "[information] user files: logs in " << locations.logs << ", buildings in "
                  << locations.saves << std::endl;
        // Without its folders the program still runs: the log stays on the console and a save
        // says why it failed.
        std::string why;
        if (!locations.makeWritableFolders(why)) std::cout << "[Warning] " << why << std::endl;
    }
    return true;
}

std::string Application3D::dataDirectoryFor(const std::string& executableDirectory) {
    return FileLocations::forExecutable(executableDirectory).data;
}

FileLocations Application3D::fileLocations() const {
    // Empty data means initPath has not run yet, so everything is taken from path.
    return locations.data.empty() ? FileLocations::inFolder(path) : locations;
}

void Application3D::setPath(std::string& newPath) {
    path = newPath;
    // World and the model manager follow the path; before the world exists, only the model manager
    // is told.
    if (world != nullptr) world->setPath(path);
    ModelManager::getInstance()->path = path;
}

bool Application3D::findPathDefinition(const std::string& directory, std::string& result) {
    std::string text;
    if (!readText(directory + "path.def", text)) return false;
    // What parsed before an error is still used.
    Parser parser;
    (void)parser.parse(text);
    BaseParserElement* relative = topElement(parser.getModule(), "Relative");
    // Relative is tried before Absolute, so it wins when both are given: directory "/opt/bin/"
    // with Relative "../data/" gives "/opt/bin/../data/".
    if (relative != nullptr) {
        result = directory + relative->value;
        return true;
    }
    BaseParserElement* absolute = topElement(parser.getModule(), "Absolute");
    if (absolute != nullptr) {
        result = absolute->value;
        return true;
    }
    return false;
}

bool Application3D::initConfig() {
    std::unique_ptr<Module> settings = readConfig(path + "config.def");
    const std::string userFile = fileLocations().userConfig;
    // User values overlay those of config.def; with no config.def, the user file alone becomes the
    // configuration.
    if (std::unique_ptr<Module> own = userFile.empty() ? nullptr : readConfig(userFile)) {
        if (settings)
            settings->overlay(*own);
        else
            settings = std::move(own);
        std::cout << "[Information] user configuration read: " << userFile << std::endl;
    }
    // With neither file read, the previous configuration stays and start-up is told it failed.
    if (settings == nullptr) return false;
    delete config;
    config = settings.release();
    config->dump();
    return true;
}

bool Application3D::configSwitch(const std::string& element, const std::string& child) const {
    BaseParserElement* holder = topElement(config, element);
    if (holder == nullptr) return false;
    // The holder's own iteration is reset too, so the child is searched from its first attribute.
    holder->startAttributes();
    return holder->getNextAttribute(child) != nullptr;
}

bool Application3D::initWindow() {
    // A display without a monitor has no video mode: the sizes then stay as they are.
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode != nullptr) {
        std::cout << "[information] screen size, width: " << mode->width
                  << " / height: " << mode->height << std::endl;
        // A zero or negative mode size would leave the default size in place.
        if (mode->width > 0) width = mode->width;
        if (mode->height > 0) height = mode->height;
    }
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    if (BaseParserElement* view = topElement(config, "View")) {
        int value = 0;
        view->startAttributes();
        // Configured sizes override the screen's, and unlike the screen's they are not checked for
        // being positive.
        if (view->getNextAttributeValueInt("Width", value)) {
            width = value;
            std::cout << "[Information] Width for view changed:" << value << std::endl;
        }
        // Each lookup is preceded by a reset, so the order of Width, Height and ProgressDelay in
        // the file does not matter.
        view->startAttributes();
        if (view->getNextAttributeValueInt("Height", value)) {
            height = value;
            std::cout << "[Information] Height for view changed:" << value << std::endl;
        }
        view->startAttributes();
        // Milliseconds become seconds: ProgressDelay 250 gives 0.25; a negative value is ignored.
        if (view->getNextAttributeValueInt("ProgressDelay", value) && value >= 0) {
            progressDelay = value / 1000.0;
            std::cout << "[Information] progress shown after " << value << " ms" << std::endl;
        }
    }
    window = glfwCreateWindow(width, height, name.c_str(), nullptr, nullptr);
    // Without a window no context is made current, and the caller stops start-up.
    if (window == nullptr) return false;
    std::cout << "[Success] Window created" << std::endl;
    glfwMakeContextCurrent(window);
    // The driver is loaded now; it stays until the process ends, past glfwTerminate().
    (void)LoadedLibraries::keepUntilExit();
    return true;
}

bool Application3D::initView() {
    if (BaseParserElement* view = topElement(config, "View")) {
        int value = 0;
        view->startAttributes();
        if (view->getNextAttributeValueInt("Start", value)) {
            // The configuration holds whole numbers, so the planes can only be set to whole
            // distances.
            viewStart = static_cast<float>(value);
            std::cout << "[Information] Start base for view changed:" << value << std::endl;
        }
        view->startAttributes();
        if (view->getNextAttributeValueInt("End", value)) {
            viewEnd = static_cast<float>(value);
            std::cout << "[Information] End base for view changed:" << value << std::endl;
        }
    }
    // The far plane starts at viewEnd; a framed building may push it farther later.
    viewDistance = viewEnd;
    // initView needs world to exist, since it dereferences it unchecked.
    world->setProjection(viewAngle, width, height, viewStart, viewDistance);
    world->setView(Matrix4D::getI4());
    mainLight.normalize3D();
    world->setMainLight(mainLight);
    world->setPhong(phong);
    world->setup();
    return true;
}

}  // namespace velmur
