/*
 * Prints the driver's info logs for whichever of a program and a shader was set. The two log entry
 * points are fetched once by init(), which must succeed before dump() is called.
 */
#include "render/OpenGLError.h"

#include <iostream>

#include "render/GLHeaders.h"

namespace velmur {

namespace {

PFNGLGETSHADERINFOLOGPROC pglGetShaderInfoLog = nullptr;
PFNGLGETPROGRAMINFOLOGPROC pglGetProgramInfoLog = nullptr;

constexpr GLsizei kLogSize = 8192;

}  // namespace

bool OpenGLError::init() {
    return fetchGLProc(pglGetShaderInfoLog, "glGetShaderInfoLog") &&
           fetchGLProc(pglGetProgramInfoLog, "glGetProgramInfoLog");
}

void OpenGLError::dump() const {
    char log[kLogSize];
    if (programName != 0) {
        // Cleared first, so an empty or failed query prints an empty log instead of stack
        // contents; a longer log is cut to 8191 characters plus its terminator.
        log[0] = '\0';
        pglGetProgramInfoLog(programName, kLogSize, nullptr, log);
        std::cout << "[ERROR] OPENGL ERROR type Program: " << log << std::endl;
    }
    if (shaderName != 0) {
        log[0] = '\0';
        pglGetShaderInfoLog(shaderName, kLogSize, nullptr, log);
        std::cout << "[ERROR] OPENGL ERROR type shader: " << log << std::endl;
    }
}

}  // namespace velmur
