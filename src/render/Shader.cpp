/*
 * Wraps one GL shader object. Its source is either set from a string or appended line by line from
 * a file; make() creates and compiles it and prints the info log through OpenGLError on failure,
 * and the destructor deletes the object. init() must have fetched the entry points before make()
 * runs or a made shader is destroyed.
 */
#include "render/Shader.h"

#include <iostream>

#include "core/InputFile.h"
#include "parser/TextFile.h"
#include "render/GLHeaders.h"
#include "render/OpenGLError.h"

namespace velmur {

namespace {

PFNGLCREATESHADERPROC pglCreateShader = nullptr;
PFNGLSHADERSOURCEPROC pglShaderSource = nullptr;
PFNGLCOMPILESHADERPROC pglCompileShader = nullptr;
PFNGLGETSHADERIVPROC pglGetShaderiv = nullptr;
PFNGLDELETESHADERPROC pglDeleteShader = nullptr;

}  // namespace

Shader::Shader() = default;

Shader::Shader(std::string text) { setSource(std::move(text)); }

Shader::~Shader() {
    if (shaderName != 0) pglDeleteShader(shaderName);
}

bool Shader::init() {
    return fetchGLProc(pglCreateShader, "glCreateShader") &&
           fetchGLProc(pglShaderSource, "glShaderSource") &&
           fetchGLProc(pglCompileShader, "glCompileShader") &&
           fetchGLProc(pglGetShaderiv, "glGetShaderiv") &&
           fetchGLProc(pglDeleteShader, "glDeleteShader");
}

void Shader::setSource(std::string text) {
    source = std::move(text);
    std::cout << "[information] Source shader: " << source << std::endl;
}

void Shader::setFileName(std::string name) { fileName = std::move(name); }

bool Shader::read() {
    InputFile file;
    std::string error;
    // refused() separates a refusal, whose reason is already in error, from a plain failure to
    // open, which is reported with the file name.
    if (!file.open(fileName, maxTextFileBytes, "shader source", error)) {
        if (file.refused())
            std::cout << "[ERROR] " << error << std::endl;
        else
            std::cout << "[ERROR] unable to open source file: " << fileName << std::endl;
        return false;
    }
    std::string line;
    while (std::getline(file.stream(), line)) source += line + "\n";
    return true;
}

bool Shader::make() {
    // A shader made twice replaces its GL object rather than leaking the first one.
    if (shaderName != 0) pglDeleteShader(shaderName);
    shaderName = pglCreateShader(shaderType);
    // A zero name means the driver created no shader object, so there is nothing to compile.
    if (shaderName == 0) {
        std::cout << "[ERROR] failed to create shader" << std::endl;
        return false;
    }
    const char* text = source.c_str();
    pglShaderSource(shaderName, 1, &text, nullptr);
    pglCompileShader(shaderName);
    GLint status = 0;
    pglGetShaderiv(shaderName, GL_COMPILE_STATUS, &status);
    // Compared with 1, the value of GL_TRUE; GL_FALSE takes the failure path below, which keeps
    // the object so its log can be read.
    if (status == 1) return true;

    // Any type other than fragment is reported as vertex.
    std::cout << "[ERROR] Failed to compile "
              << (shaderType == GL_FRAGMENT_SHADER ? "fragment" : "vertex") << " shader"
              << std::endl;
    OpenGLError error;
    error.setShader(shaderName);
    error.dump();
    return false;
}

}  // namespace velmur
