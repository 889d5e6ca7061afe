/*
 * Keeps named shader programs in a map and builds each one on its first request: a subclass
 * supplies the program object, and the manager gives it two owned empty shaders, loads their
 * sources and makes it. Sources come from a definition file run through ShaderProgramInterpreter
 * or, when that fails, from a pair of plain source files under the same path. A program that
 * cannot be loaded or made is deleted and not cached, so a later request tries again. The manager
 * also tracks the program current in GL to skip redundant binds, and programs report back through
 * forgetCurrentProgram.
 */
#include "render/ShaderProgramManager.h"

#include <iostream>

#include "core/InputFile.h"
#include "parser/TextFile.h"
#include "render/Shader.h"
#include "render/ShaderFragment.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramInterpreter.h"
#include "render/ShaderVertex.h"

namespace velmur {

const char* ShaderProgramManager::className = "ShaderProgramManager";
// Null until a manager is installed; endService() resets it.
ShaderProgramManager* ShaderProgramManager::single = nullptr;

ShaderProgramManager::ShaderProgramManager() = default;

ShaderProgramManager::~ShaderProgramManager() { releasePrograms(); }

void ShaderProgramManager::endService() {
    // Cleared first: the programs' destructors report to the installed manager.
    ShaderProgramManager* manager = single;
    // With single null, the programs' destructors see no manager and skip forgetCurrentProgram
    // during teardown.
    single = nullptr;
    delete manager;
}

void ShaderProgramManager::releasePrograms() {
    // Each delete runs the program's GL teardown, so a GL context must be current.
    for (auto& entry : programs) delete entry.second;
    programs.clear();
    // The current program was among those just deleted.
    currentProgram = nullptr;
}

ShaderProgram* ShaderProgramManager::getProgram(std::string name) {
    auto found = programs.find(name);
    if (found != programs.end()) return found->second;
    ShaderProgram* program = createProgram(name);
    // Only a successful build is stored; on failure null is returned and nothing is kept.
    if (program != nullptr) programs[name] = program;
    return program;
}

ShaderProgram* ShaderProgramManager::createProgram(std::string name) {
    if (verbose) std::cout << "[Information] creating program for " << name << std::endl;
    ShaderProgram* program = instantiateProgram();
    program->verbose = verbose;
    program->codeName = name;
    // Both shaders start with empty sources, which loadSource then fills through read().
    program->setVertexOwned(new ShaderVertex());
    program->setFragmentOwned(new ShaderFragment());
    if (!loadSource(program, name)) {
        delete program;
        std::cout << "[ERROR] Shader program: [" << name << "] not loadable !" << std::endl;
        return nullptr;
    }
    if (!program->make()) {
        delete program;
        std::cout << "[ERROR] Shader program not makable !" << std::endl;
        return nullptr;
    }
    return program;
}

void ShaderProgramManager::useProgram(ShaderProgram* program) {
    // The comparison is by pointer; it relies on unUse and the destructors clearing
    // currentProgram.
    if (program == nullptr || program == currentProgram) return;
    currentProgram = program;
    program->use();
}

bool ShaderProgramManager::loadSource(ShaderProgram* program, std::string name) {
    if (loadSourceFromDefinition(program, name)) return true;
    // Text appended by a failed definition would spoil a valid pair of source files.
    program->getVertex()->getSource().clear();
    program->getFragment()->getSource().clear();
    return loadSourceRaw(program, name);
}

bool ShaderProgramManager::loadSourceFromDefinition(ShaderProgram* program, std::string name) {
    // No separator is added to path: path "res/" and name "Sky" give "res/shaderSky.gdef".
    const std::string fileName = path + "shader" + name + ".gdef";
    if (verbose) std::cout << "[Information] file for definition source: " << fileName << std::endl;
    InputFile file;
    std::string error;
    // A refusal by InputFile is printed as an error with its message; any other open failure only
    // as a warning, since loadSource then tries the raw files.
    if (!file.open(fileName, maxTextFileBytes, "shader definition", error)) {
        if (file.refused())
            std::cout << "[ERROR] " << error << std::endl;
        else
            std::cout << "[Warning] unable to open shader definition file" << std::endl;
        return false;
    }
    std::string text;
    std::string line;
    while (std::getline(file.stream(), line)) text += line + "\n";
    return parseShaderDefinition(program, text);
}

bool ShaderProgramManager::parseShaderDefinition(ShaderProgram* program, std::string source) {
    ShaderProgramInterpreter interpreter;
    interpreter.setPath(path);
    interpreter.setSource(source);
    interpreter.setProgram(program);
    interpreter.setTrace(verbose);
    return interpreter.execute();
}

bool ShaderProgramManager::loadSourceRaw(ShaderProgram* program, std::string name) {
    // With path "res/" and name "Sky", these are "res/shaderVSky.glsl" and "res/shaderFSky.glsl".
    const std::string vertexName = path + "shaderV" + name + ".glsl";
    const std::string fragmentName = path + "shaderF" + name + ".glsl";
    if (verbose) {
        std::cout << "[Information] vertex name " << vertexName << std::endl;
        std::cout << "[Information] fragment name " << fragmentName << std::endl;
    }
    Shader* vertex = program->getVertex();
    vertex->setFileName(vertexName);
    // A failed vertex read stops before the fragment file is tried.
    if (!vertex->read()) return false;
    if (verbose) std::cout << "[Information] Vertex shader source read" << std::endl;
    Shader* fragment = program->getFragment();
    fragment->setFileName(fragmentName);
    if (!fragment->read()) return false;
    if (verbose) std::cout << "[Information] Fragment shader source read" << std::endl;
    return true;
}

void ShaderProgramManager::dump() const {
    std::cout << "path: " << path << std::endl;
    std::cout << "isVerbose: " << (verbose ? 1 : 0) << std::endl;
    for (const auto& entry : programs) {
        std::cout << "code Shader: " << entry.first << std::endl;
        std::cout << "Shader: " << std::endl;
        entry.second->dump();
    }
}

}  // namespace velmur
