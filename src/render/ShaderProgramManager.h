#pragma once

#include <map>
#include <string>

#include "core/Object.h"

namespace velmur {

class ShaderProgram;

// The registry of shader programs by name. A program is built on its first request from its
// definition file or, failing that, from its two source files, and cached; failures are not.
class ShaderProgramManager : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    ShaderProgramManager();
    ~ShaderProgramManager() override;

    // The installed manager; null until ShaderProgramManagerBase::init() ran.
    static ShaderProgramManager* getInstance() { return single; }
    // Deletes the manager and its programs; the GL context must still be current.
    static void endService();

    ShaderProgram* getProgram(std::string name);
    virtual ShaderProgram* createProgram(std::string name);
    virtual ShaderProgram* instantiateProgram() = 0;
    void dump() const override;

    // Makes the program current unless it is already; null does nothing.
    void useProgram(ShaderProgram* program);
    ShaderProgram* getCurrentProgram() const { return currentProgram; }
    // Called whenever GL is left without a current program.
    void forgetCurrentProgram() { currentProgram = nullptr; }

    [[nodiscard]] bool loadSource(ShaderProgram* program, std::string name);
    [[nodiscard]] bool loadSourceFromDefinition(ShaderProgram* program, std::string name);
    [[nodiscard]] bool parseShaderDefinition(ShaderProgram* program, std::string source);
    [[nodiscard]] bool loadSourceRaw(ShaderProgram* program, std::string name);

    void setPath(std::string newPath) { path = std::move(newPath); }
    std::string getPath() const { return path; }
    std::map<std::string, ShaderProgram*>& getPrograms() { return programs; }
    // Deletes every cached program.
    void releasePrograms();

    static ShaderProgramManager* single;

protected:
    std::string path;
    std::map<std::string, ShaderProgram*> programs;
    ShaderProgram* currentProgram = nullptr;
};

}  // namespace velmur
