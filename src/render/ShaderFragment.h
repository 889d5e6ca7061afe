#pragma once

#include <string>

#include "render/Shader.h"

namespace velmur {

// A shader of type GL_FRAGMENT_SHADER.
class ShaderFragment : public Shader {
public:
    ShaderFragment();
    explicit ShaderFragment(std::string source);
    ~ShaderFragment() override;
};

}  // namespace velmur
