/*
 * Both constructors set the shader type to GL_VERTEX_SHADER, and the text constructor does so
 * before it hands the source on.
 */
#include "render/ShaderVertex.h"

#include "render/GLHeaders.h"

namespace velmur {

ShaderVertex::ShaderVertex() { shaderType = GL_VERTEX_SHADER; }

ShaderVertex::ShaderVertex(std::string text) {
    shaderType = GL_VERTEX_SHADER;
    setSource(std::move(text));
}

ShaderVertex::~ShaderVertex() = default;

}  // namespace velmur
