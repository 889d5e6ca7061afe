/*
 * Runs the editor's whole lifetime. setup() calls init(), which creates the world if none is set
 * and brings up paths, log, configuration, GLFW and the window. It then runs a table of steps (GL
 * functions, events, shaders, GL state, GUI, view, textures, models, world) and stops at the first
 * one that fails. run() adjusts the view and runs loop() until the window closes or a termination
 * signal arrives. releaseAll() then frees the world, models, config, interactor and GUI, and ends
 * shader programs and textures while the GL context still exists. A failure in setup or run
 * terminates GLFW and exits with status 1.
 */
#include "app/Application3D.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/EndRequest.h"
#include "app/ExecutablePath.h"
#include "core/FactoryManager.h"
#include "gui/GUI.h"
#include "gui/GUIManager.h"
#include "models/ModelManager.h"
#include "parser/Module.h"
#include "render/BaseGL.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/OpenGLError.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramManager.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/TextureManager.h"
#include "world/IInteractor.h"
#include "world/World.h"

namespace velmur {

const char* Application3D::className = "Application3D";

Application3D::Application3D() = default;

// Members that releaseAll already nulled are deleted as null pointers here, which does nothing.
Application3D::~Application3D() {
    FactoryManager::endService();
    // releaseAll() normally freed all of these; a run that stopped early still owns them.
    delete world;
    releaseGUI();
    delete config;
    delete interactor;
    closeLogStream();
}

bool Application3D::init() {
    // A world set before init is kept, not replaced.
    if (world == nullptr) world = new World();
    if (!initPath()) {
        std::cout << "[ERROR] Unable to initialize paths" << std::endl;
        return false;
    }
    if (!initLog()) {
        std::cout << "[ERROR] log not available" << std::endl;
        return false;
    }
    std::cout << "[Information] Author: " << author << std::endl;
    std::cout << "[Information] Application: " << name << std::endl;
    std::cout << "[Information] Version: " << version << std::endl;
    // A missing configuration does not stop startup.
    if (initConfig())
        std::cout << "[Success] configuration retrieved" << std::endl;
    else
        std::cout << "[Warning] configuration not found, default values applied" << std::endl;
    // The callback is set before glfwInit, so a failing init still records its description for
    // explainWindowSystemFailure.
    glfwSetErrorCallback(&Application3D::recordWindowSystemError);
    if (!glfwInit()) {
        std::cout << "[ERROR] Unable to initialize GLFW" << std::endl;
        // The log is a file by now: the terminal is told why nothing opens, and what to do.
        explainWindowSystemFailure(std::cerr);
        return false;
    }
    std::cout << "[Success] GLFW initialized" << std::endl;
    if (!initWindow()) {
        std::cout << "[ERROR] Unable to initialize Windows" << std::endl;
        return false;
    }

    // The steps run in table order, and the first one that returns false stops init. Each later
    // step can therefore rely on all earlier ones having succeeded.
    struct Step {
        bool (Application3D::*run)();
        const char* failure;
        const char* success;
    };
    static const Step steps[] = {
        {&Application3D::initGraphicObject,
         "[ERROR] unable to set GraphicObject context and init OpenGL functions",
         "[Success] OpenGL functions initiated"},
        {&Application3D::initEvents, "[ERROR] unable to set events", "[Success] events set"},
        {&Application3D::initShaderProgram, "[ERROR] unable to establish shader program",
         "[Success] shader program established"},
        {&Application3D::initOpenGLVariables, "[ERROR] unable to set openGL variables",
         "[Success] openGL variables set"},
        {&Application3D::createGUI, "[ERROR] unable to create GUI", "[Success] GUI created"},
        {&Application3D::initView, "[ERROR] unable to initialize view", "[Success] view initiated"},
        {&Application3D::initTextures, "[ERROR] unable to initialize texture manager",
         "[Success] texture manager ready"},
        {&Application3D::initModels, "[ERROR] unable to initialize Model manager",
         "[Success] model retrieved"},
        {&Application3D::initWorld, "[ERROR] unable to initialize world",
         "[Success] world initialized"},
    };
    for (const Step& step : steps) {
        if (!(this->*step.run)()) {
            std::cout << step.failure << std::endl;
            return false;
        }
        std::cout << step.success << std::endl;
    }
    // The width and height come from setSceneParameters or from an earlier resize.
    glViewport(0, 0, width, height);
    glClearColor(backgroundColor.x, backgroundColor.y, backgroundColor.z, 0.0f);
    return true;
}

// The handler is installed before init, so a termination signal is caught from the start and later
// seen by loop().
bool Application3D::setup() {
    EndRequest::install();
    // Never returns false: a failed init exits the process instead.
    if (!init()) {
        glfwTerminate();
        std::exit(1);
    }
    return true;
}

void Application3D::run() {
    world->rotX(1.0f);
    world->moveIn(0.1f);
    if (!loop()) {
        glfwTerminate();
        std::exit(1);
    }
    // run never returns. Every path ends in std::exit, and the status is 0 only when both the loop
    // and the release succeed.
    if (!releaseAll()) {
        glfwTerminate();
        std::exit(1);
    }
    glfwTerminate();
    std::exit(0);
}

bool Application3D::initGraphicObject() {
    return BaseGL::init() && Shader::init() && ShaderProgram::init() && OpenGLError::init() &&
           GLBaseStructure::init() && ShaderProgramManagerBase::init() && TextureManager::init();
}

bool Application3D::initShaderProgram() {
    bool sourceVerbose = configSwitch("Shaders", "SourceVerbose");
    if (sourceVerbose) std::cout << "[Information] shader source is now verbose" << std::endl;
    world->setFogColor(backgroundColor);
    // Fog starts at 70% of the view end: with a viewEnd of 300, fog runs from 210 to 300.
    world->setFogStart(static_cast<float>(static_cast<double>(viewEnd) * 0.7));
    world->setFogEnd(viewEnd);
    world->initializeShaderProgramManager();
    // Installed by initGraphicObject(); an override that skipped it has no programs to give.
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return false;
    manager->verbose = sourceVerbose;
    // Startup fails if any one of these seven programs is missing.
    for (const char* program : {"Wood", "Soil", "Hull", "Explosion", "Selection", "Laser", "Leaf"})
        if (manager->getProgram(program) == nullptr) return false;
    return true;
}

bool Application3D::initOpenGLVariables() {
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a fragment at exactly the stored depth pass, including the cleared depth of 1.0.
    glDepthFunc(GL_LEQUAL);
    setCulling(true);
    // The blend function is set here, but blending is not enabled by this step.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

bool Application3D::createGUI() {
    // A second call fails rather than replacing the existing GUI.
    if (gui != nullptr) return false;
    gui = new GUI();
    GUIManager* manager = GUIManager::GetInstance();
    manager->verbose = true;
    manager->applyConfig(config);
    return true;
}

bool Application3D::initTextures() {
    TextureManager::getInstance()->setPath(path);
    return true;
}

bool Application3D::initModels() {
    const bool modelsVerbose = configSwitch("Models", "Verbose");
    if (modelsVerbose) std::cout << "[Information] Model Manager is now verbose" << std::endl;
    modelManager = ModelManager::getInstance();
    modelManager->verbose = modelsVerbose;
    modelManager->path = path;
    // With loadModels off, the manager is still configured and the step succeeds without reading
    // models.txt.
    if (!loadModels) return true;
    return modelManager->loadModels("models.txt");
}

bool Application3D::initWorld() { return true; }

bool Application3D::loop() {
    lastUpdateTime = static_cast<float>(glfwGetTime());
    while (!glfwWindowShouldClose(window)) {
        // A termination signal ends the loop as the close button does: release runs as usual.
        if (EndRequest::requested()) {
            std::cout << "[information] end requested by signal " << EndRequest::signalNumber()
                      << std::endl;
            break;
        }
        updateView();
        glfwSwapBuffers(window);
        glfwPollEvents();
        float elapsed = static_cast<float>(glfwGetTime() - lastUpdateTime);
        // The time counts from the last update, not the last frame. With updateFrequency 60, an
        // elapsed time of 0.02 s gives a rate of 50, and 60 > 50 triggers an update. An elapsed
        // time of 0 gives an infinite rate, so no update happens.
        float rate = 1.0f / elapsed;
        // At least 1 / updateFrequency seconds since the last update.
        if (updateFrequency > rate) {
            updateWorld(elapsed);
            lastUpdateTime = static_cast<float>(glfwGetTime());
            // The key events counted since the last update become events per second: 3 events at a
            // rate of 20 gives 60, so adaptedMoveStep returns 5.
            float keyRate = rate * static_cast<float>(keyEventCount);
            keyEventCount = 0;
            moveStep = adaptedMoveStep(moveStep, keyRate);
        }
    }
    return true;
}

// With no keys the step is 0.2, up to 30 keys per second it is 1, and up to 70 it is 5. Above 70
// the current step is kept, whatever it was.
float Application3D::adaptedMoveStep(float moveStep, float keyRate) {
    if (keyRate == 0.0f) return 0.2f;
    if (keyRate <= 30.0f) return 1.0f;
    if (keyRate <= 70.0f) return 5.0f;
    return moveStep;
}

bool Application3D::updateView() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    updatePointOfView();
    world->draw();
    if (gui != nullptr) gui->draw();
    panels.frame([this] { drawPanels(); });
    return true;
}

bool Application3D::updatePointOfView() {
    world->update();
    return true;
}

bool Application3D::updateWorld() { return true; }

// The elapsed time is dropped and the no-argument form runs; both forms return true.
bool Application3D::updateWorld(float) {
    updateWorld();
    return true;
}

bool Application3D::releaseAll() {
    // The switch is read here, before config is deleted below.
    bool memoryVerbose = configSwitch("Memory", "Verbose");
    std::cout << "[information] launch of delete world" << std::endl;
    if (world != nullptr) {
        world->verbose = memoryVerbose;
        delete world;
        // The pointer is nulled so the destructor's delete of the world does nothing.
        world = nullptr;
    }
    std::cout << "[information] end of delete world" << std::endl;
    std::cout << "[information] start of model manager clean up" << std::endl;
    if (modelManager != nullptr) {
        modelManager->verbose = memoryVerbose;
        modelManager->cleanUp();
    }
    std::cout << "[information] end of model manager clean up" << std::endl;
    delete config;
    config = nullptr;
    releaseInteractor();
    releaseGUI();
    pointedFace.reset();
    if (memoryVerbose) {
        Object::dumpSizeInstances();
        Object::dumpInstances();
    }
    // Programs and textures are GL objects: they go while their context still exists.
    ShaderProgramManager::endService();
    TextureManager::endService();
    glfwTerminate();
    // glfwTerminate destroys every window, so the handle is cleared to avoid leaving it dangling.
    window = nullptr;
    if (!endLog()) {
        std::cout << "[ERROR] unable to close log file" << std::endl;
        return false;
    }
    return true;
}

std::string Application3D::lastWindowSystemError;

void Application3D::recordWindowSystemError(int, const char* description) {
    // Only the most recent error is kept, and a null description is stored as empty.
    lastWindowSystemError = description != nullptr ? description : "";
}

void Application3D::explainWindowSystemFailure(std::ostream& out) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool noDisplay =
        (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
    // The text "isplay" matches both "Display" and "display" in the error text. A session with
    // neither DISPLAY nor WAYLAND_DISPLAY set also counts as having no display.
    if (noDisplay || lastWindowSystemError.find("isplay") != std::string::npos)
        out << "No display found";
    else
        out << "The window system could not be started";
    if (!lastWindowSystemError.empty()) out << " (" << lastWindowSystemError << ")";
    out << ". The editor needs a graphical session: start it from a desktop, or with a virtual "
           "display: xvfb-run -a "
        << ExecutablePath::fullPath() << std::endl;
}

void Application3D::checkChangePointOfView() {}

// Only the position moves to the origin; the view's orientation is kept.
void Application3D::moveAtSpawnPoint() {
    Matrix4D view = world->getView();
    view.setPosition(0.0f, 0.0f, 0.0f);
    world->setView(view);
}

// This only stores the values: the world's projection is set by setViewDistance or by a resize.
void Application3D::setSceneParameters(int width, int height, float viewStart, float viewEnd) {
    this->width = width;
    this->height = height;
    this->viewStart = viewStart;
    this->viewEnd = viewEnd;
}

// Without a world the distance is only stored. Otherwise the projection and fog follow it, with
// fog starting at 70% of the distance, as in initShaderProgram.
void Application3D::setViewDistance(float distance) {
    viewDistance = distance;
    if (world == nullptr) return;
    world->setProjection(viewAngle, width, height, viewStart, viewDistance);
    world->setFogStart(static_cast<float>(static_cast<double>(viewDistance) * 0.7));
    world->setFogEnd(viewDistance);
}

void Application3D::manageResize(GLFWwindow*, int newWidth, int newHeight) {
    // Zero or negative sizes, as reported for a minimised window, are ignored, and so is an
    // unchanged size.
    if (newWidth <= 0 || newHeight <= 0 || (newWidth == width && newHeight == height)) return;
    width = newWidth;
    height = newHeight;
    glViewport(0, 0, width, height);
    if (world != nullptr) world->setProjection(viewAngle, width, height, viewStart, viewDistance);
    std::cout << "[Information] window resized: " << width << "x" << height << std::endl;
}

void Application3D::setCulling(bool on) {
    if (on) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void Application3D::releaseGUI() {
    delete gui;
    gui = nullptr;
}

}  // namespace velmur
