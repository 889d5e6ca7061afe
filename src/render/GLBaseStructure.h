#pragma once

#include "render/GPattern.h"

namespace velmur {

class ShaderProgramBase;

// One drawable's vertex array object, vertex buffer and index buffer, with CPU copies of both
// arrays (the index array is re-sent by reorganize()).
class GLBaseStructure {
public:
    GLBaseStructure();
    GLBaseStructure(const GLBaseStructure&) = delete;
    GLBaseStructure& operator=(const GLBaseStructure&) = delete;
    virtual ~GLBaseStructure();

    // Fetches the buffer and vertex-array entry points; false at the first missing one.
    [[nodiscard]] static bool init();

    // Takes ownership of both arrays (allocated with new[]) and uploads them.
    bool make(GPattern* vertices, int vertexCount, unsigned int* indices, int indexCount);
    void draw();
    // Draws count indices from the first-th.
    void drawRange(int first, int count);
    // Frees the CPU copies of the arrays once uploaded; reorganize() then has nothing to send.
    void releaseArrays();
    // Re-sends the CPU index array after the owner reordered whole triangles in place.
    bool reorganize();

    void setVerticesCanChanged();
    void setIndicesCanChanged();
    void setShaderProgram(ShaderProgramBase* program) { shaderProgram = program; }

    void releaseVBOs();
    void releaseVAO();
    void releaseBuffers();
    bool clear();

    ShaderProgramBase* getShaderProgram() const { return shaderProgram; }
    GPattern* getVertices() const { return vertices; }
    unsigned int* getIndices() const { return indices; }
    int getIndexCount() const { return indexCount; }
    int getVertexCount() const { return vertexCount; }
    // Changes at every make, and never repeats across structures: a drawing that kept what it
    // made of these arrays knows from it whether they were made again.
    unsigned long long getRevision() const { return revision; }
    // The revision of the structure made last, anywhere: unchanged, nothing was made since.
    static unsigned long long getLastRevision();
    unsigned int getVertexArrayName() const { return vertexArrayName; }
    unsigned int getVertexBufferName() const { return vertexBufferName; }
    unsigned int getIndexBufferName() const { return indexBufferName; }
    unsigned int getVertexUsage() const { return vertexUsage; }
    unsigned int getIndexUsage() const { return indexUsage; }

private:
    unsigned int vertexArrayName = 0;
    unsigned int vertexBufferName = 0;
    unsigned int indexBufferName = 0;
    int indexCount = 0;
    int vertexCount = 0;
    unsigned long long revision = 0;
    GPattern* vertices = nullptr;
    unsigned int* indices = nullptr;
    ShaderProgramBase* shaderProgram = nullptr;
    unsigned int vertexUsage;
    unsigned int indexUsage;
};

}  // namespace velmur
