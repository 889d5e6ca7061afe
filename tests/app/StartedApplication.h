#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Application3D.h"
#include "render/GLHeaders.h"
#include "support/CoutCapture.h"

namespace velmur::test {

// The application as the program runs it, with its window hidden for tests.
class HiddenApplication : public Application3D {
public:
    bool initWindow() override {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        return Application3D::initWindow();
    }
};

// A data directory of its own (the shipped shaders and a config.def written by the test) and an
// application started on it under a virtual display. The release sequence runs at the latest
// when the object goes; it terminates GLFW, so every run starts from nothing.
template <typename App = HiddenApplication>
class ApplicationRun {
public:
    ApplicationRun() {
        std::filesystem::create_directory_symlink(std::string(VELMUR_SOURCE_DIR) + "/data/Shaders",
                                                  data.dir() + "Shaders");
        app.path = data.dir();
        app.name = "Probe";
        app.loadModels = false;
    }

    ~ApplicationRun() {
        if (!released) release();
    }
    ApplicationRun(const ApplicationRun&) = delete;
    ApplicationRun& operator=(const ApplicationRun&) = delete;

    // Writes the configuration (none when null) and runs the start-up sequence. Standard output
    // goes into the log file from its opening to the end of release(): no CoutCapture may span
    // either call, since the log hands std::cout back to the buffer it found.
    bool start(const char* config) {
        if (config != nullptr) data.write("config.def", config);
        StdoutCapture terminal;
        bool started = app.init();
        console = terminal.str();
        return started;
    }

    bool release() {
        released = true;
        StdoutCapture terminal;
        return app.releaseAll();
    }

    // The log file's lines, without the parser's trace of the tags it read.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(data.dir()))
            if (entry.path().extension() == ".log")
                for (const std::string& line : readLines(entry.path().string()))
                    if (line.rfind("[Information] tag being parsed: ", 0) != 0)
                        lines.push_back(line);
        return lines;
    }

    // The log lines that begin with this level word.
    std::vector<std::string> logLines(const std::string& level) const {
        std::vector<std::string> kept;
        for (const std::string& line : logLines())
            if (line.rfind(level, 0) == 0) kept.push_back(line);
        return kept;
    }

    TempDirectory data;
    App app;
    std::string console;  // what start() wrote outside the log
    bool released = false;
};

}  // namespace velmur::test
