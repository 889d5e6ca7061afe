/*
 * Routes GL entry-point lookups to the installed loader when one is set, and otherwise to GLFW's
 * lookup for the current context.
 */
#include "render/GLEntryPoints.h"

#include <GLFW/glfw3.h>

namespace velmur {

namespace {

GLEntryPoints::Loader installed = nullptr;

}  // namespace

GLEntryPoints::Proc GLEntryPoints::find(const char* name) {
    if (installed != nullptr) return installed(name);
    return reinterpret_cast<Proc>(glfwGetProcAddress(name));
}

void GLEntryPoints::setLoader(Loader loader) { installed = loader; }

}  // namespace velmur
