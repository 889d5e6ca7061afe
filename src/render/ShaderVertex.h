#pragma once

#include <string>

#include "render/Shader.h"

namespace velmur {

// A shader of type GL_VERTEX_SHADER.
class ShaderVertex : public Shader {
public:
    ShaderVertex();
    explicit ShaderVertex(std::string source);
    ~ShaderVertex() override;
};

}  // namespace velmur
