#pragma once

#include <list>
#include <string>

#include "parser/Interpreter.h"

namespace velmur {

class BaseParserElement;
class Shader;
class ShaderProgram;

// Runs a shader definition document: each top-level "vertex" or "fragment" element names a
// file (its "file" child) whose preprocessed text is appended to that shader's source.
class ShaderProgramInterpreter : public Interpreter {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    ShaderProgramInterpreter() = default;
    ~ShaderProgramInterpreter() override;

    [[nodiscard]] bool execute() override;
    [[nodiscard]] bool manageAttributes(const std::list<BaseParserElement*>& elements);
    [[nodiscard]] bool loadShader(Shader* shader, const std::string& fileName);

    void setTrace(bool on) { trace = on; }
    void setProgram(ShaderProgram* newProgram) { program = newProgram; }
    void setPath(std::string newPath) { path = std::move(newPath); }

private:
    bool trace = false;
    ShaderProgram* program = nullptr;
    std::string path;
};

}  // namespace velmur
