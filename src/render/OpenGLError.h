#pragma once

namespace velmur {

// Writes the GL info log of a program and of a shader.
class OpenGLError {
public:
    // Fetches the info-log entry points; false at the first missing one.
    [[nodiscard]] static bool init();

    void setProgram(unsigned int program) { programName = program; }
    void setShader(unsigned int shader) { shaderName = shader; }
    void dump() const;

private:
    unsigned int programName = 0;
    unsigned int shaderName = 0;
};

}  // namespace velmur
