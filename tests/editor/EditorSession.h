#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace velmur::test {

using Clock = std::chrono::steady_clock;

// Rendering is Mesa's software renderer under a virtual display: every wait is generous.
constexpr std::chrono::seconds editorDeadline{120};

// True once condition holds, false when the deadline passed first.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::seconds deadline = editorDeadline);

std::string readFile(const std::string& fileName);
bool fileExists(const std::string& fileName);

// One screen capture of the display, 8-bit RGB.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool valid() const { return width > 0 && height > 0; }
    // The largest difference of one channel from the colour (r, g, b) at pixel (x, y).
    int distance(int x, int y, int r, int g, int b) const;
    // Pixels of the rectangle that differ from (r, g, b) by more than tolerance.
    int countDifferent(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const;
};

// The editor program run as a user runs it: its own copy of the executable beside a path.def
// naming a fresh data directory (a copy of the shipped data), a real window on the test's
// display, and real input events through xdotool. Sessions on one display take turns, since the
// pointer and the keyboard are shared.
class EditorSession {
public:
    // Data files left out of the copy, by name (e.g. "Shaders").
    explicit EditorSession(std::vector<std::string> leftOut = {});
    // The program as a package installs it: `cmake --install` of the build into <root>/usr,
    // run without path.def by a user whose home is <root>/home and who has no XDG variables.
    struct Installed {};
    explicit EditorSession(Installed);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Starts the program with those arguments; true once its window is shown and the log says
    // the world is ready.
    bool start(const std::vector<std::string>& arguments = {});
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW); the exit code, or
    // -1 when the program did not end in time or ended on a signal.
    int close();
    // Waits for the program to end by itself; its exit code, or -1.
    int waitExit();
    // Sends a signal to the program (SIGTERM, as a service manager or `kill` would).
    bool signal(int number);
    // Stops the program where it is (SIGSTOP) and returns once it has stopped; resume lets it go
    // on (SIGCONT).
    bool stop();
    bool resume();

    // Window-relative pointer move; then click of button (3 = right).
    bool moveTo(int x, int y);
    bool click(int button);
    // Press or release of a mouse button where the pointer is (2 = middle); a key held down or
    // let go, by X key name (shift).
    bool mouseDown(int button);
    bool mouseUp(int button);
    bool keyDown(const std::string& name);
    bool keyUp(const std::string& name);
    // One key press and release, by X key name (F3, Delete, KP_5, ctrl+z).
    bool key(const std::string& name);
    // Types the text, letters and digits, one key after the other.
    bool type(const std::string& text);
    // Gives the window that size, as a user dragging its border does.
    bool resize(int width, int height);
    // The window's title, or empty.
    std::string title() const;

    // Presses F3 and waits for the new save; false when none came.
    bool save();
    // The voxels of the save file, or -1 when it is not a building's save.
    int savedVoxels() const;
    // The same for any file.
    static int voxelsIn(const std::string& fileName);

    Screenshot screenshot() const;

    std::string rootDir() const { return root + "/"; }
    std::string dataDir() const { return dataFolder; }
    std::string homeDir() const { return root + "/home/"; }
    // Where the program writes its logs and its default building.
    std::string logDir() const { return logFolder; }
    std::string savePath() const { return saveFolder + "SaveTest.sav"; }
    std::string logFile() const;
    std::vector<std::string> logLines() const;
    // Lines of the log that begin with prefix.
    int countLog(const std::string& prefix) const;
    // Waits until at least count lines begin with prefix.
    bool waitForLog(const std::string& prefix, int count = 1) const;
    std::string console() const { return readFile(root + "/console.txt"); }
    // Whether the sanitizer build's leak report names our own code.
    bool ownLeaks() const;

private:
    bool run(const std::string& command, std::string* output = nullptr) const;

    std::string root;
    std::string program;
    std::string dataFolder, logFolder, saveFolder;
    bool installed = false;
    std::string display;
    int lockFd = -1;
    pid_t pid = -1;
    std::string window;
};

// The window's clear colour and the screen point of the first cube.
constexpr int clearRed = 128, clearGreen = 128, clearBlue = 153;
constexpr int cubeX = 720, cubeY = 392;
// A point over the tool panel of a 1280 × 720 window: a pointer parked there marks no cell.
constexpr int parkX = 1200, parkY = 11;

}  // namespace velmur::test
