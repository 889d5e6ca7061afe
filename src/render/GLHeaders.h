#pragma once

// The GL 1.1 API and the constants and function-pointer types of newer GL, without linking
// against anything newer: entry points past 1.1 are fetched at run time.
#include <GL/glext.h>
#include <GLFW/glfw3.h>

namespace velmur {

// Fetches one entry point by name into a class's own pointer; false when it is missing.
template <typename Proc>
bool fetchGLProc(Proc& target, const char* name) {
    target = reinterpret_cast<Proc>(glfwGetProcAddress(name));
    return target != nullptr;
}

}  // namespace velmur
