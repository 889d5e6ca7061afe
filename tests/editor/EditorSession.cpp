/*
 * Runs the editor as a child process inside a fresh temporary tree and drives it from outside, the
 * way a user at the display would. The constructors lay out that tree (a copied executable with
 * its data, or a `cmake --install` image), and start spawns the program, finds its window and
 * waits for its log to say the world is ready. After that, input goes through xdotool shell
 * commands, pictures come from a whole-screen capture read back as PPM, and progress is judged by
 * counting log lines. The destructor kills whatever still runs, releases the display lock and
 * deletes the tree.
 */
#include "editor/EditorSession.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The test runner's own environment, copied or filtered by start to build the child's environment.
extern char** environ;

namespace velmur::test {

namespace fs = std::filesystem;

namespace {

// Lets the shell take a path or a name as a single word even when it holds spaces.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Sends WM_DELETE_WINDOW, what a window manager sends when the user closes a window. Xlib is
// opened at run time: the tests are not linked with it.
bool sendDeleteWindow(const std::string& display, unsigned long window) {
    // RTLD_LOCAL keeps Xlib's symbols out of the global namespace; without the library the event
    // is never sent and close reports -1.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) return false;
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
    auto internAtom =
        reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(xlib, "XInternAtom"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(
        dlsym(xlib, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
    bool sent = false;
    // A single missing symbol is enough for nothing to be sent.
    if (openDisplay && internAtom && sendEvent && flush && closeDisplay) {
        if (Display* d = openDisplay(display.c_str())) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = internAtom(d, "WM_PROTOCOLS", False);
            // Format 32 makes data.l hold longs: the protocol's atom comes first, then the time
            // the request is stamped with.
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(internAtom(d, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            // With no event mask and no propagation, the event goes to the client that created the
            // window.
            sent = sendEvent(d, window, False, NoEventMask, &event) != 0;
            flush(d);
            closeDisplay(d);
        }
    }
    // Unloaded only after the display is closed, since every function pointer above points into
    // the library.
    dlclose(xlib);
    return sent;
}

}  // namespace

// The condition runs before the clock is checked, so it is tried at least once even with a zero
// deadline. With 20 seconds and polls every 100 ms, that is about 200 tries.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A file that cannot be opened gives an empty string.
std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& fileName) { return fs::exists(fileName); }

// Off the picture the result is 255, the largest possible difference, so such a pixel counts as
// different under any tolerance below 255. Example: a pixel of 130/128/150 against 128/128/153
// gives max(2, 0, 3) = 3.
int Screenshot::distance(int x, int y, int r, int g, int b) const {
    // Off the picture nothing matches.
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return std::max({std::abs(p[0] - r), std::abs(p[1] - g), std::abs(p[2] - b)});
}

// The rectangle is half-open, x0 to x1 - 1 and y0 to y1 - 1; when x1 <= x0 or y1 <= y0 the count
// is 0.
int Screenshot::countDifferent(int x0, int y0, int x1, int y1, int r, int g, int b,
                               int tolerance) const {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (distance(x, y, r, g, b) > tolerance) ++count;
    return count;
}

// When mkdtemp fails, root stays empty and start refuses. Logs and saves share the data folder
// with the data. Of the names in leftOut, only "Shaders" and "config.def" change anything.
EditorSession::EditorSession(std::vector<std::string> leftOut) {
    const char* shown = std::getenv("DISPLAY");
    display = shown ? shown : "";
    char pattern[] = "/tmp/velmur-editor-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root = pattern;
    program = root + "/bin/velmur-addshape";
    dataFolder = logFolder = saveFolder = root + "/data/";
    fs::create_directories(root + "/bin");
    fs::create_directories(dataDir());
    // A copy of the program: its data directory is found beside the executable.
    fs::copy_file(VELMUR_ADDSHAPE_PATH, root + "/bin/velmur-addshape");
    std::ofstream(root + "/bin/path.def") << "<Relative>../data/</Relative>\n";
    const fs::path shipped = fs::path(VELMUR_SOURCE_DIR) / "data";
    for (const char* name : {"Shaders", "config.def"}) {
        if (std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
        fs::copy(shipped / name, fs::path(dataDir()) / name, fs::copy_options::recursive);
    }
}

// The home is created here, but the log and save folders under it are left for the program to
// make. A failed install clears program, so start returns false; the installer's output stays in
// install.txt.
EditorSession::EditorSession(Installed) : installed(true) {
    const char* shown = std::getenv("DISPLAY");
    display = shown ? shown : "";
    char pattern[] = "/tmp/velmur-installed-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root = pattern;
    program = root + "/usr/bin/velmur-addshape";
    dataFolder = root + "/usr/share/velmur/";
    logFolder = homeDir() + ".local/state/velmur/";
    saveFolder = homeDir() + ".local/share/velmur/";
    fs::create_directories(homeDir());
    const std::string install = std::string(VELMUR_CMAKE_COMMAND) + " --install " +
                                quoted(VELMUR_BINARY_DIR) + " --prefix " + quoted(root + "/usr") +
                                " >" + quoted(root + "/install.txt") + " 2>&1";
    if (std::system(install.c_str()) != 0) program.clear();
}

// waitpid reaps the killed child. Closing lockFd drops the display lock, which lets the next
// session on the display start.
EditorSession::~EditorSession() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (lockFd >= 0) ::close(lockFd);
    if (!root.empty()) fs::remove_all(root);
}

// Every command runs under `timeout 120` with the session's DISPLAY. Output is read to the end
// before pclose, and only exit status 0 counts as success, so a timed-out command fails.
bool EditorSession::run(const std::string& command, std::string* output) const {
    const std::string line = "DISPLAY=" + quoted(display) + " timeout 120 " + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
    if (output) *output = text;
    return pclose(pipe) == 0;
}

bool EditorSession::start(const std::vector<std::string>& arguments) {
    if (root.empty() || program.empty() || display.empty()) return false;
    // The pointer and the keyboard are shared by everything on the display.
    std::string lockName = "/tmp/velmur-editor-display" + display;
    std::replace(lockName.begin() + 5, lockName.end(), '/', '_');
    lockFd = open(lockName.c_str(), O_CREAT | O_RDWR, 0666);
    // LOCK_EX blocks until any other session on this display has been destroyed; the lock is then
    // held until this session's destructor.
    if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string consoleName = root + "/console.txt";
    posix_spawn_file_actions_addopen(&actions, 1, consoleName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // stderr is made a copy of stdout, so both go to console.txt, which console reads.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The pointers refer to strings that live until after posix_spawn returns; the cast only
    // matches the C signature.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // An installed program's user: the session's home, none of the test runner's XDG folders.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        const bool users = text.rfind("HOME=", 0) == 0 || text.rfind("XDG_", 0) == 0;
        // An installed session drops HOME and every XDG_ variable; otherwise the environment
        // passes through whole.
        if (!installed || !users) variables.push_back(text);
    }
    if (installed) variables.push_back("HOME=" + homeDir());
    std::vector<char*> environment;
    // environment points into variables, so variables must outlive the spawn call.
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Reset so that the destructor, signal and waitExit do not act on a failed spawn.
        pid = -1;
        return false;
    }
    // Searched again until shown: other test programs open and close windows on the same
    // display, and a window that goes while xdotool looks at it ends that search with an error.
    const bool shown = waitFor([&] {
        std::string found;
        if (!run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name " +
                     quoted("Test Add Shape"),
                 &found))
            return false;
        std::istringstream ids(found);
        // Only the first window id is kept. Empty output keeps the wait going until the default
        // deadline.
        ids >> window;
        return !window.empty();
    });
    if (!shown) return false;
    // Without a window manager the keyboard follows the focus set here.
    return run("xdotool windowfocus --sync " + window) && waitForLog("[Success] world initialized");
}

int EditorSession::waitExit() {
    if (pid <= 0) return -1;
    int status = 0;
    // WNOHANG keeps each poll from blocking. A program ended by a signal is reaped but still gives
    // -1.
    bool ended = waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) return -1;
    // Cleared once reaped, so the destructor does not signal a pid that may have been reused.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int EditorSession::close() {
    if (pid <= 0 || window.empty()) return -1;
    // The window id is the decimal number that xdotool printed.
    if (!sendDeleteWindow(display, std::stoul(window))) return -1;
    return waitExit();
}

std::string EditorSession::title() const {
    std::string text;
    if (window.empty() || !run("xdotool getwindowname " + window, &text)) return "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool EditorSession::signal(int number) { return pid > 0 && kill(pid, number) == 0; }

bool EditorSession::stop() {
    int status = 0;
    // WUNTRACED makes waitpid report the stop, so this returns only once the program is really
    // stopped.
    return signal(SIGSTOP) && waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

bool EditorSession::resume() { return signal(SIGCONT); }

bool EditorSession::moveTo(int x, int y) {
    // --sync returns once the pointer has arrived, with coordinates relative to the editor's
    // window.
    return run("xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
               std::to_string(y));
}

// Clicks wherever the pointer is, with no window named.
bool EditorSession::click(int button) { return run("xdotool click " + std::to_string(button)); }

bool EditorSession::key(const std::string& name) { return run("xdotool key " + name); }

bool EditorSession::type(const std::string& text) {
    return run("xdotool type --delay 40 '" + text + "'");
}

bool EditorSession::resize(int width, int height) {
    return run("xdotool windowsize --sync " + window + " " + std::to_string(width) + " " +
               std::to_string(height));
}

bool EditorSession::mouseDown(int button) {
    return run("xdotool mousedown " + std::to_string(button));
}

bool EditorSession::mouseUp(int button) { return run("xdotool mouseup " + std::to_string(button)); }

bool EditorSession::keyDown(const std::string& name) { return run("xdotool keydown " + name); }

bool EditorSession::keyUp(const std::string& name) { return run("xdotool keyup " + name); }

bool EditorSession::save() {
    // The old save is removed first, so the existence wait below can only succeed on the new file.
    fs::remove(savePath());
    const std::string line = "[Information] save name for buildingobject: ";
    // Counted before F3 is pressed, so only a new log line can satisfy the wait.
    const int before = countLog(line);
    // The save is renamed into place whole: once it exists it is complete.
    return key("F3") && waitForLog(line, before + 1) &&
           waitFor([&] { return fileExists(savePath()); });
}

int EditorSession::savedVoxels() const { return voxelsIn(savePath()); }

int EditorSession::voxelsIn(const std::string& fileName) {
    std::ifstream in(fileName);
    std::string line;
    // A missing file fails this first read too and gives -1.
    if (!std::getline(in, line) || line != "ObjectBuilt") return -1;
    // Each voxel of the grid is one record opened by its class line.
    int count = 0;
    while (std::getline(in, line))
        if (line == "BuildingVoxel") ++count;
    return count;
}

bool EditorSession::ownLeaks() const {
    const std::string text = console();
    // Both the sanitizer's report and a stack frame in velmur code must appear somewhere in the
    // console.
    return text.find("LeakSanitizer") != std::string::npos &&
           text.find(" in velmur::") != std::string::npos;
}

Screenshot EditorSession::screenshot() const {
    Screenshot shot;
    const std::string file = root + "/shot.ppm";
    // Captures the whole root window, not only the editor's window.
    if (!run("import -window root -depth 8 " + quoted(file))) return shot;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    // Skips the single whitespace byte that ends the PPM header, before the binary pixels.
    in.get();
    // Any failure gives a default shot, whose valid() is false.
    if (magic != "P6" || maxValue != 255) return Screenshot{};
    shot.rgb.resize(3 * static_cast<size_t>(shot.width) * shot.height);
    if (!in.read(reinterpret_cast<char*>(shot.rgb.data()), shot.rgb.size())) return Screenshot{};
    return shot;
}

std::string EditorSession::logFile() const {
    std::error_code error;
    // A missing folder sets error instead of throwing, and the result is then empty; otherwise the
    // first .log file in iteration order is used.
    for (const auto& entry : fs::directory_iterator(logDir(), error))
        if (entry.path().extension() == ".log") return entry.path().string();
    return std::string();
}

std::vector<std::string> EditorSession::logLines() const {
    std::vector<std::string> lines;
    const std::string name = logFile();
    if (name.empty()) return lines;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int EditorSession::countLog(const std::string& prefix) const {
    int count = 0;
    // Some lines of the engine carry no line end: a message may follow other text.
    for (const std::string& line : logLines())
        if (line.find(prefix) != std::string::npos) ++count;
    return count;
}

bool EditorSession::waitForLog(const std::string& prefix, int count) const {
    // Meant to be called with a count taken before the action, plus one, as save and loadSave do.
    return waitFor([&] { return countLog(prefix) >= count; });
}

}  // namespace velmur::test
