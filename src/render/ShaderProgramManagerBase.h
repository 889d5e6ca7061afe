#pragma once

#include "render/ShaderProgramManager.h"

namespace velmur {

// The manager the engine installs: its programs are ShaderProgramBase objects.
class ShaderProgramManagerBase : public ShaderProgramManager {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    ~ShaderProgramManagerBase() override;

    // Installs a ShaderProgramManagerBase as the manager when there is none; always true.
    [[nodiscard]] static bool init();

    ShaderProgram* instantiateProgram() override;
};

}  // namespace velmur
