#pragma once

#include <string>

#include "geometry/Material.h"

namespace velmur {

class Texture;
class ShaderProgramBase;

// A material that also carries the texture and the shader program its shapes are drawn with.
// Neither is owned: the texture manager and the shader program manager own them.
class MaterialBase : public Material {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    MaterialBase() = default;
    explicit MaterialBase(const std::string& name) : Material(name) {}

    Texture* getTexture() const { return texture; }
    void setTexture(Texture* value) { texture = value; }
    ShaderProgramBase* getShaderProgram() const { return shaderProgram; }
    void setShaderProgram(ShaderProgramBase* value) { shaderProgram = value; }

    Texture* texture = nullptr;
    ShaderProgramBase* shaderProgram = nullptr;
};

}  // namespace velmur
