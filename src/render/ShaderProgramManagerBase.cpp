/*
 * Supplies the manager whose programs are ShaderProgramBase objects; init creates one and stores
 * it in single only while single is still null.
 */
#include "render/ShaderProgramManagerBase.h"

#include "render/ShaderProgramBase.h"

namespace velmur {

const char* ShaderProgramManagerBase::className = "ShaderProgramManagerBase";

ShaderProgramManagerBase::~ShaderProgramManagerBase() = default;

bool ShaderProgramManagerBase::init() {
    if (single == nullptr) single = new ShaderProgramManagerBase();
    return true;
}

ShaderProgram* ShaderProgramManagerBase::instantiateProgram() { return new ShaderProgramBase(); }

}  // namespace velmur
