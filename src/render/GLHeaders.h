#pragma once

// The GL 1.1 API and the constants and function-pointer types of newer GL, without linking
// against anything newer: entry points past 1.1 are fetched at run time.
// clang-format off
#include <GLFW/glfw3.h>  // brings GL/gl.h, which GL/glext.h needs first
#include <GL/glext.h>
// clang-format on

#include "render/GLEntryPoints.h"

namespace velmur {

// Fetches one entry point by name into a class's own pointer; false when it is missing.
template <typename Proc>
bool fetchGLProc(Proc& target, const char* name) {
    target = reinterpret_cast<Proc>(GLEntryPoints::find(name));
    return target != nullptr;
}

}  // namespace velmur
