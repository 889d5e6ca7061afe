/*
 * Owns one mesh on the GPU: a vertex array object describing the interleaved vertex layout, a
 * vertex buffer and an index buffer, plus the CPU arrays they were filled from. init() must fetch
 * the entry points before anything else. make() then uploads or re-uploads the arrays, draw() and
 * drawRange() issue indexed triangle draws, and reorganize() re-sends a reordered index array.
 * Each make() stamps the structure with a revision from one file-wide counter. The release
 * functions free GL objects and arrays independently, and each does nothing for what is not held.
 */
#include "render/GLBaseStructure.h"

#include "render/GLHeaders.h"

namespace velmur {

namespace {

PFNGLGENBUFFERSPROC pglGenBuffers = nullptr;
PFNGLGENVERTEXARRAYSPROC pglGenVertexArrays = nullptr;
PFNGLDELETEVERTEXARRAYSPROC pglDeleteVertexArrays = nullptr;
PFNGLBINDVERTEXARRAYPROC pglBindVertexArray = nullptr;
PFNGLBUFFERDATAPROC pglBufferData = nullptr;
PFNGLBINDBUFFERPROC pglBindBuffer = nullptr;
PFNGLBUFFERSUBDATAPROC pglBufferSubData = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC pglEnableVertexAttribArray = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC pglDisableVertexAttribArray = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC pglVertexAttribPointer = nullptr;
PFNGLVERTEXATTRIBIPOINTERPROC pglVertexAttribIPointer = nullptr;
PFNGLDELETEBUFFERSPROC pglDeleteBuffers = nullptr;

// GL reads an attribute or index offset into the bound buffer as a pointer value, so offsets
// travel as integers cast to pointers.
const void* byteOffset(size_t offset) { return reinterpret_cast<const void*>(offset); }

// Shared by every structure; each make() takes the next value, so revisions start at 1 and 0 means
// never made.
unsigned long long lastRevision = 0;

}  // namespace

GLBaseStructure::GLBaseStructure() : vertexUsage(GL_STATIC_DRAW), indexUsage(GL_STATIC_DRAW) {}

GLBaseStructure::~GLBaseStructure() { releaseBuffers(); }

unsigned long long GLBaseStructure::getLastRevision() { return lastRevision; }

bool GLBaseStructure::init() {
    return fetchGLProc(pglGenBuffers, "glGenBuffers") &&
           fetchGLProc(pglGenVertexArrays, "glGenVertexArrays") &&
           fetchGLProc(pglDeleteVertexArrays, "glDeleteVertexArrays") &&
           fetchGLProc(pglBindVertexArray, "glBindVertexArray") &&
           fetchGLProc(pglBufferData, "glBufferData") &&
           fetchGLProc(pglBindBuffer, "glBindBuffer") &&
           fetchGLProc(pglBufferSubData, "glBufferSubData") &&
           fetchGLProc(pglEnableVertexAttribArray, "glEnableVertexAttribArray") &&
           fetchGLProc(pglDisableVertexAttribArray, "glDisableVertexAttribArray") &&
           fetchGLProc(pglVertexAttribPointer, "glVertexAttribPointer") &&
           fetchGLProc(pglVertexAttribIPointer, "glVertexAttribIPointer") &&
           fetchGLProc(pglDeleteBuffers, "glDeleteBuffers");
}

bool GLBaseStructure::make(GPattern* newVertices, int vertexCount, unsigned int* newIndices,
                           int newIndexCount) {
    // A structure made before keeps its names: the buffers get new storage (the driver orphans
    // the old one) and the vertex array object, which refers to the buffer by name, stays valid.
    const bool reuse = vertexArrayName != 0 && vertexBufferName != 0 && indexBufferName != 0;
    // When any name is missing, the structure is rebuilt from scratch; releaseBuffers also frees
    // the old arrays and zeroes the names.
    if (!reuse) releaseBuffers();
    // The old arrays are freed only after the reuse decision; after releaseBuffers they are
    // already null, and deleting null does nothing.
    delete[] vertices;
    delete[] indices;
    vertices = newVertices;
    indices = newIndices;
    indexCount = newIndexCount;
    this->vertexCount = vertexCount;
    // For example, A made then B made gives revisions 1 and 2; remaking A then gives A revision 3.
    revision = ++lastRevision;

    if (reuse) {
        pglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
        // The size in bytes is count × 36, so 100 vertices send 3600 bytes; the cast happens
        // before the multiplication, so the product is not computed in int.
        pglBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * sizeof(GPattern),
                      vertices, vertexUsage);
        pglBindBuffer(GL_ARRAY_BUFFER, 0);
        pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
        pglBufferData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(indexCount) * sizeof(unsigned int), indices,
                      indexUsage);
        pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return true;
    }

    // The vertex array object records the attribute layout below, together with the vertex buffer
    // bound while it is set up.
    pglGenVertexArrays(1, &vertexArrayName);
    pglBindVertexArray(vertexArrayName);
    pglGenBuffers(1, &vertexBufferName);
    pglBindBuffer(GL_ARRAY_BUFFER, vertexBufferName);
    pglBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * sizeof(GPattern),
                  vertices, vertexUsage);

    // Every attribute reads from the same 36-byte record, at the offset of its own field.
    const GLsizei stride = sizeof(GPattern);
    pglVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(GPattern, x)));
    pglEnableVertexAttribArray(0);
    pglVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(GPattern, nx)));
    pglEnableVertexAttribArray(1);
    pglVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(GPattern, u)));
    pglEnableVertexAttribArray(2);
    // An integer attribute: the material code reaches the shader without float conversion.
    pglVertexAttribIPointer(3, 1, GL_INT, stride, byteOffset(offsetof(GPattern, materialCode)));
    pglEnableVertexAttribArray(3);

    // Unbinding the array buffer leaves the VAO's per-attribute buffer in place; the VAO is
    // unbound before the index buffer is bound, so it does not record that binding.
    pglBindBuffer(GL_ARRAY_BUFFER, 0);
    pglBindVertexArray(0);

    // Created outside the vertex array object: draw() binds it itself.
    pglGenBuffers(1, &indexBufferName);
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
    pglBufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(indexCount) * sizeof(unsigned int), indices, indexUsage);
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void GLBaseStructure::draw() { drawRange(0, indexCount); }

void GLBaseStructure::drawRange(int first, int count) {
    // A non-positive count draws nothing, which also covers a released structure, since
    // releaseBuffers sets indexCount to 0.
    if (count <= 0) return;
    pglBindVertexArray(vertexArrayName);
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
    // first counts indices and is turned into a byte offset: first 6 starts 24 bytes into the
    // index buffer.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   byteOffset(static_cast<size_t>(first) * sizeof(unsigned int)));
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    pglBindVertexArray(0);
}

void GLBaseStructure::releaseArrays() {
    delete[] vertices;
    vertices = nullptr;
    delete[] indices;
    indices = nullptr;
}

bool GLBaseStructure::reorganize() {
    // There is nothing to send once releaseArrays or releaseBuffers has freed the CPU copy.
    if (indices == nullptr) return false;
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
    // Overwrites the existing storage in place with exactly the byte count the last make()
    // allocated, since indexCount has not changed since then.
    pglBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                     static_cast<GLsizeiptr>(indexCount) * sizeof(unsigned int), indices);
    pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

// Takes effect at the next make(), whose glBufferData passes the hint; storage that is already
// uploaded keeps its old usage until then.
void GLBaseStructure::setVerticesCanChanged() { vertexUsage = GL_DYNAMIC_DRAW; }

void GLBaseStructure::setIndicesCanChanged() { indexUsage = GL_DYNAMIC_DRAW; }

void GLBaseStructure::releaseVBOs() {
    if (vertexBufferName != 0) {
        pglBindBuffer(GL_ARRAY_BUFFER, 0);
        pglDeleteBuffers(1, &vertexBufferName);
        vertexBufferName = 0;
    }
    if (indexBufferName != 0) {
        pglBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        pglDeleteBuffers(1, &indexBufferName);
        indexBufferName = 0;
    }
}

void GLBaseStructure::releaseVAO() {
    if (vertexArrayName == 0) return;
    pglBindVertexArray(vertexArrayName);
    // Disables the four attributes that make() enabled, 0 to 3, while the VAO is bound, before
    // deleting it.
    for (GLuint attribute = 0; attribute < 4; ++attribute) pglDisableVertexAttribArray(attribute);
    pglBindVertexArray(0);
    pglDeleteVertexArrays(1, &vertexArrayName);
    vertexArrayName = 0;
}

// Frees everything, so a later make() takes the full creation path.
void GLBaseStructure::releaseBuffers() {
    delete[] vertices;
    vertices = nullptr;
    delete[] indices;
    indices = nullptr;
    // Nothing is left to draw: a later draw() must not read indices from client memory.
    indexCount = 0;
    vertexCount = 0;
    releaseVBOs();
    releaseVAO();
}

// Always returns true.
bool GLBaseStructure::clear() {
    releaseBuffers();
    return true;
}

}  // namespace velmur
