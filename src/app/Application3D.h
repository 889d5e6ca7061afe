#pragma once

#include <ctime>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "app/FileLocations.h"
#include "core/Object.h"
#include "geometry/Triangle.h"
#include "gui/IGUIEvent.h"
#include "gui/PanelLayer.h"
#include "math/Vector4D.h"
#include "world/MouseCamera.h"

struct GLFWwindow;

namespace velmur {

class GUI;
class IInteractor;
class IObject3D;
class ModelManager;
class Module;
class World;

// The base application: owns the window, the world, the GUI, the log file and the parsed
// configuration; runs the start-up sequence, the main loop with its fixed-rate world update and
// the release sequence. An application is a subclass that overrides some of the virtual steps.
class Application3D : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Application3D();
    Application3D(const Application3D&) = delete;
    Application3D& operator=(const Application3D&) = delete;
    ~Application3D() override;

    // Start-up steps, in the order init() runs them; each is true on success.
    [[nodiscard]] virtual bool createGUI();
    [[nodiscard]] virtual bool init();
    [[nodiscard]] virtual bool initLog();
    [[nodiscard]] virtual bool initWindow();
    [[nodiscard]] virtual bool initGraphicObject();
    [[nodiscard]] virtual bool initShaderProgram();
    [[nodiscard]] virtual bool initOpenGLVariables();
    [[nodiscard]] virtual bool initEvents();
    [[nodiscard]] virtual bool initConfig();
    [[nodiscard]] virtual bool initTextures();
    [[nodiscard]] virtual bool initModels();
    [[nodiscard]] virtual bool initView();
    [[nodiscard]] virtual bool initWorld();
    // Draws and updates until the window is asked to close.
    [[nodiscard]] virtual bool loop();
    virtual bool updateView();
    virtual bool updatePointOfView();
    virtual bool updateWorld();
    // Called at most updateFrequency times a second with the seconds since the previous call.
    virtual bool updateWorld(float elapsed);
    [[nodiscard]] virtual bool endLog();
    [[nodiscard]] virtual bool releaseAll();
    virtual void checkChangePointOfView();
    // init(); on failure GLFW is terminated and the process ends with code 1.
    virtual bool setup();
    // The main loop and the release; ends the process (code 0, or 1 when either failed).
    [[noreturn]] virtual void run();
    virtual void manageKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    // The tool's operation for a key of the tool (mode, block, orientation, axis, material);
    // false for any other key.
    bool applyToolKey(int key);
    virtual void manageCursorPos(GLFWwindow* window, double x, double y);
    virtual void manageButton(GLFWwindow* window, int button, int action, int mods);
    virtual void manageScroll(GLFWwindow* window, double xoffset, double yoffset);
    // A character typed, for the panels' text fields.
    virtual void manageChar(GLFWwindow* window, unsigned int codepoint);
    // Hands the key to the panels; true when they keep it from the rest of the program.
    bool panelsTakeKey(int key, int scancode, int action, int mods);
    // Draws the panels of this application inside the panels' frame; none by default.
    virtual void drawPanels() {}
    // The window's drawing area took a new size in pixels: the viewport, the projection and
    // picking follow it. A size of zero (a minimised window) changes nothing.
    virtual void manageResize(GLFWwindow* window, int newWidth, int newHeight);
    // Called before a key or mouse button press is handled, whatever handles it.
    virtual void userActed() {}
    [[nodiscard]] virtual bool initPath();
    virtual void moveAtSpawnPoint();

    void setSceneParameters(int width, int height, float viewStart, float viewEnd);
    // Puts the far plane at that distance, and the fog before it as viewEnd has it.
    void setViewDistance(float distance);
    void setCulling(bool on);
    // The application owns the interactor; the world only uses it.
    void setInteractor(IInteractor* interactor);
    void releaseInteractor();
    void releaseGUI();

    void setPath(std::string& path);
    // True, with the data directory in result, when directory + "path.def" names one.
    [[nodiscard]] static bool findPathDefinition(const std::string& directory, std::string& result);
    // The data directory for an executable in that directory: path.def beside it, then in the
    // directory above, then an installation's ../share/velmur/, else the directory itself.
    static std::string dataDirectoryFor(const std::string& executableDirectory);
    // Where the program reads and writes: what initPath found, else everything in path.
    FileLocations fileLocations() const;

    // path + name + "_YYYY_MM_DD_hh-mm-ss.log" for that local time.
    static std::string logFileName(const std::string& path, const std::string& name,
                                   const std::tm& time);
    // The moveStep after an update interval with that many key events per second.
    static float adaptedMoveStep(float moveStep, float keyRate);

    World* world = nullptr;
    GUI* gui = nullptr;
    IGUIEvent guiEvent;
    std::string version;
    std::string author;
    std::string name = "DefaultName";
    std::string path;
    // Set by initPath; empty folders stand for path.
    FileLocations locations;
    std::ofstream* logFile = nullptr;
    Module* config = nullptr;
    GLFWwindow* window = nullptr;
    int width = 1900;
    int height = 1080;
    float viewEnd = 300.0f;
    float viewStart = 0.5f;
    float viewAngle = 1.0471976f;
    // Seconds a long open or save runs before the window shows its progress (the View tag's
    // ProgressDelay, in milliseconds).
    double progressDelay = 0.5;
    // The far plane now: viewEnd, or farther while a building framed by the view needs it.
    float viewDistance = 300.0f;
    double cursorX = 0.0;
    double cursorY = 0.0;
    int rotationAxis = 0;
    float rotationStep = 0.15f;
    float moveStep = 0.2f;
    float updateFrequency = 10.0f;
    float lastUpdateTime = 0.0f;
    ModelManager* modelManager = nullptr;
    bool loadModels = true;
    bool pickingVerbose = false;
    IObject3D* pickedObject = nullptr;
    Triangle pickedTriangle;
    // The face under the pointer, made at the first move and kept: a face costs allocations.
    std::unique_ptr<Triangle> pointedFace;
    bool pickingEnabled = true;
    IInteractor* interactor = nullptr;
    int keyEventCount = 0;
    // Dear ImGui's panels over the view; ready only in applications that start them.
    PanelLayer panels;
    // A press the panels took: its release is theirs too, wherever it happens.
    bool buttonOnPanels[8] = {};
    // Middle-button drags and the wheel move the view; the keys keep their own camera.
    MouseCamera mouseCamera;
    Vector4D mainLight{3.0f, -1.0f, -1.0f, 1.0f};
    Vector4D phong{0.2f, 0.8f, 0.8f, 2.0f};
    Vector4D backgroundColor{0.5f, 0.5f, 0.6f, 1.0f};

    // Why the window system could not start, for a person at a terminal: no display, and how to
    // run the editor without one.
    static void explainWindowSystemFailure(std::ostream& out);

protected:
    // Picks under pixel (x, y) and moves the tool's marker and the beam there.
    void pointAt(int x, int y);

private:
    // GLFW's error callback: keeps the description of the last error.
    static void recordWindowSystemError(int code, const char* description);
    static std::string lastWindowSystemError;

    // Whether the "element" / "child" switch is present in the configuration.
    bool configSwitch(const std::string& element, const std::string& child) const;
    // Gives std::cout its console buffer back and frees the log stream.
    void closeLogStream();

    // The buffer std::cout had before it was directed into the log file.
    std::streambuf* consoleBuffer = nullptr;
};

}  // namespace velmur
