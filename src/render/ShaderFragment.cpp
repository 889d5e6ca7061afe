/*
 * Fragment shaders differ from the base only in the GL shader type, which is set before any source
 * is given.
 */
#include "render/ShaderFragment.h"

#include "render/GLHeaders.h"

namespace velmur {

ShaderFragment::ShaderFragment() { shaderType = GL_FRAGMENT_SHADER; }

ShaderFragment::ShaderFragment(std::string text) {
    shaderType = GL_FRAGMENT_SHADER;
    setSource(std::move(text));
}

ShaderFragment::~ShaderFragment() = default;

}  // namespace velmur
