#pragma once

#include <string>

namespace velmur {

// One GL shader: its source text, the file it is read from and the compiled GL object.
class Shader {
public:
    Shader();
    explicit Shader(std::string source);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    virtual ~Shader();

    // Fetches the shader entry points; false at the first missing one.
    [[nodiscard]] static bool init();

    virtual void setSource(std::string source);
    virtual void setFileName(std::string fileName);
    // Appends the file's lines to the source (the source is not cleared first).
    [[nodiscard]] virtual bool read();
    // Creates and compiles the GL shader; on failure writes the GL info log.
    [[nodiscard]] virtual bool make();

    unsigned int getShaderRaw() const { return shaderName; }
    unsigned int getShaderType() const { return shaderType; }
    std::string& getSource() { return source; }
    const std::string& getFileName() const { return fileName; }

protected:
    unsigned int shaderName = 0;
    unsigned int shaderType = 0;
    std::string source;
    std::string fileName;
};

}  // namespace velmur
