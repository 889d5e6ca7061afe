#pragma once

#include <string>

namespace velmur {

class Shader;
class ShaderVertex;
class ShaderFragment;

// A GL program linked from one vertex and one fragment shader. Subclasses bind the vertex
// attributes before linking and look up their uniforms after it.
class ShaderProgram {
public:
    ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Fetches the program and uniform entry points; false at the first missing one.
    [[nodiscard]] static bool init();

    virtual bool bindAttributes() = 0;
    virtual bool bindUniforms() = 0;
    virtual bool checkAttributeBinding();
    virtual ~ShaderProgram();
    virtual void dump();

    void setVertexOwned(ShaderVertex* shader);
    void setFragmentOwned(ShaderFragment* shader);
    void setVertex(ShaderVertex* shader);
    void setFragment(ShaderFragment* shader);
    void releaseVertex();
    void releaseFragment();

    // Compiles both shaders and links the program; false at the first failing step.
    [[nodiscard]] bool make();
    void use();
    void unUse();

    int getUniformLocation(const char* name);
    int getAttribLocation(const char* name);
    void bindAttribLocation(unsigned int index, const char* name);

    // Act on the program current in GL.
    static void uniformMatrix4fv(int location, int count, unsigned char transpose,
                                 const float* values);
    static void uniform1f(int location, float value);
    static void uniform1i(int location, int value);
    static void uniform3fv(int location, int count, const float* values);
    static void uniform4fv(int location, int count, const float* values);

    unsigned int getProgramRaw() const { return programName; }
    Shader* getVertex() const { return vertex; }
    Shader* getFragment() const { return fragment; }

    std::string codeName;
    bool verbose = false;

protected:
    unsigned int programName = 0;

private:
    // Detaches the shader from the GL program (when there is one) and deletes it.
    void discardShader(Shader* shader);
    // GL has no current program any more: the manager must not believe otherwise.
    static void programUnbound();

    bool vertexOwned = true;
    Shader* vertex = nullptr;
    bool fragmentOwned = true;
    Shader* fragment = nullptr;
};

}  // namespace velmur
