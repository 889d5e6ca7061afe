// What the benchmarks that draw share: a quiet log, the resident memory, and a hidden window
// with the program the building is drawn with.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "building/BuildingVoxel.h"
#include "render/GLBaseStructure.h"
#include "render/OpenGLError.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/TextureManager.h"

namespace velmur::bench {

// Keeps the per-cluster log lines of the building out of the report.
class Quiet {
public:
    Quiet() : previous(std::cout.rdbuf(sink.rdbuf())) {}
    ~Quiet() { std::cout.rdbuf(previous); }

private:
    std::ostringstream sink;
    std::streambuf* previous;
};

inline double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The hidden window and the one shader program the building is drawn with.
inline ShaderProgramBase* glProgram() {
    static ShaderProgramBase* program = [] {
        ShaderProgramBase* found = nullptr;
        if (!glfwInit()) return found;
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(160, 120, "velmur bench", nullptr, nullptr);
        if (window == nullptr) return found;
        glfwMakeContextCurrent(window);
        if (!(Shader::init() && ShaderProgram::init() && OpenGLError::init() &&
              GLBaseStructure::init() && ShaderProgramManagerBase::init() &&
              TextureManager::init()))
            return found;
        BuildingVoxel::init();
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        ShaderProgramManager::getInstance()->setPath(std::string(root ? root : ".") +
                                                     "/data/Shaders/");
        Quiet quiet;
        found = dynamic_cast<ShaderProgramBase*>(
            ShaderProgramManager::getInstance()->getProgram("Multi"));
        return found;
    }();
    return program;
}

}  // namespace velmur::bench
