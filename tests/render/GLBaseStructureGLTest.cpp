/*
 * Drives GLBaseStructure against a live GL context from GLFixture. The shaders built here turn
 * vertex attributes into pixel colours, so reading pixels back shows what the vertex and index
 * buffers held. The tests cover where a triangle lands and whether normal, texture coordinates and
 * the integer material code reach the shader. They also cover reorganize re-sending reordered
 * indices, empty and cleared structures drawing nothing, remakes reusing the same GL objects while
 * clear deletes them, and when the dynamic-usage flags take effect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "render/GLHeaders.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderProgramManager.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// Position as given; colour from the normal, alpha from u.
const char* kAttributeVertex = R"(#version 330 core
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_UV;
out vec4 shade;
void main() {
    shade = vec4(in_Normal, in_UV.x);
    gl_Position = vec4(in_Position, 1.0);
})";
// Passes the interpolated shade straight to the output colour.
const char* kAttributeFragment = R"(#version 330 core
in vec4 shade;
out vec4 colour;
void main() { colour = shade; })";

// The material code's four bytes as the four colour channels, least significant in red.
const char* kCodeVertex = R"(#version 330 core
in vec3 in_Position;
in int in_Material;
flat out int code;
void main() {
    code = in_Material;
    gl_Position = vec4(in_Position, 1.0);
})";
// Casting to uint keeps the two's complement bits, so -1 gives 255 in every channel. Each byte is
// divided by 255 to fit the 0 to 1 colour range, and reading back a byte per channel recovers it.
const char* kCodeFragment = R"(#version 330 core
flat in int code;
out vec4 colour;
void main() {
    uint bits = uint(code);
    colour = vec4(float(bits & 255u), float((bits >> 8) & 255u), float((bits >> 16) & 255u),
                  float(bits >> 24)) / 255.0;
})";

// These entry points are fetched at run time in SetUp; if any fetch fails the assertion stops the
// test before they are called.
PFNGLISBUFFERPROC pglIsBuffer = nullptr;
PFNGLISVERTEXARRAYPROC pglIsVertexArray = nullptr;
PFNGLBINDBUFFERPROC pglBindBuffer = nullptr;
PFNGLGETBUFFERPARAMETERIVPROC pglGetBufferParameteriv = nullptr;

class GLBaseStructureGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        ASSERT_TRUE(fetchGLProc(pglIsBuffer, "glIsBuffer") &&
                    fetchGLProc(pglIsVertexArray, "glIsVertexArray") &&
                    fetchGLProc(pglBindBuffer, "glBindBuffer") &&
                    fetchGLProc(pglGetBufferParameteriv, "glGetBufferParameteriv"));
    }

    // Returns null when the build fails, which every caller asserts on; a built program is made
    // current so the next draw uses it.
    std::unique_ptr<ShaderProgramBase> use(const char* vertex, const char* fragment) {
        std::unique_ptr<ShaderProgramBase> program(buildProgram(vertex, fragment));
        if (program) program->use();
        return program;
    }

    // Binds the buffer only to query its usage hint, then unbinds so the query leaves no binding
    // behind.
    static int usage(unsigned int target, unsigned int buffer) {
        pglBindBuffer(target, buffer);
        int value = 0;
        pglGetBufferParameteriv(target, GL_BUFFER_USAGE, &value);
        pglBindBuffer(target, 0);
        return value;
    }
};

TEST_F(GLBaseStructureGLTest, DrawsTheTriangleWhereItWasPlaced) {
    auto program = use(kAttributeVertex, kAttributeFragment);
    ASSERT_TRUE(program);
    GLBaseStructure structure;
    // The lower-left half of the viewport, white and opaque.
    upload(structure,
           {{-1, -1, 0, 1, 1, 1, 1, 0}, {1, -1, 0, 1, 1, 1, 1, 0}, {-1, 1, 0, 1, 1, 1, 1, 0}});
    structure.draw();

    const Pixel white{255, 255, 255, 255}, empty{0, 0, 0, 0};
    struct Case {
        int x, y;
        Pixel expected;
    } cases[] = {{4, 4, white},   {50, 4, white},  {4, 50, white}, {20, 20, white},
                 {59, 59, empty}, {40, 40, empty}, {60, 10, empty}};
    // White points lie well inside the lower-left half and empty ones well outside it, away from
    // the diagonal, where edge pixels depend on rasterisation.
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.expected) << "case (" << c.x << ", " << c.y << ")";
}

TEST_F(GLBaseStructureGLTest, NormalAndTextureCoordinatesArriveAtTheirOffsets) {
    auto program = use(kAttributeVertex, kAttributeFragment);
    ASSERT_TRUE(program);
    GLBaseStructure structure;
    std::vector<Corner> corners = screenTriangle();
    for (Corner& c : corners) {
        c.nx = 0.2f, c.ny = 0.4f, c.nz = 0.6f;
        c.u = 0.8f, c.v = 0.1f;
    }
    upload(structure, corners);
    structure.draw();
    // Channels are the values times 255, so 0.2, 0.4, 0.6 and 0.8 give about 51, 102, 153 and 204,
    // checked within 1.
    EXPECT_TRUE(pixel(32, 32).near({51, 102, 153, 204}, 1)) << pixel(32, 32);
}

TEST_F(GLBaseStructureGLTest, MaterialCodeReachesTheShaderUnchanged) {
    auto program = use(kCodeVertex, kCodeFragment);
    ASSERT_TRUE(program);
    // 16777217 and its negative have no exact float: a float conversion would show.
    const std::int32_t codes[] = {0, 1, -1, 7, 16777217, -16777217, 0x12345678, INT_MAX, INT_MIN};
    for (std::int32_t code : codes) {
        GLBaseStructure structure;
        std::vector<Corner> corners = screenTriangle();
        for (Corner& c : corners) c.material = code;
        upload(structure, corners);
        // Clearing before each draw keeps the previous code's pixel from satisfying the check.
        clear(0, 0, 0, 0);
        structure.draw();
        Pixel p = pixel(32, 32);
        // Reassembles the four bytes in the order the fragment shader split them, red lowest.
        std::uint32_t bits = std::uint32_t(p.r) | std::uint32_t(p.g) << 8 |
                             std::uint32_t(p.b) << 16 | std::uint32_t(p.a) << 24;
        EXPECT_EQ(static_cast<std::int32_t>(bits), code) << "case " << code;
    }
}

TEST_F(GLBaseStructureGLTest, ReorganizeChangesTheDrawingOrder) {
    auto program = use(kAttributeVertex, kAttributeFragment);
    ASSERT_TRUE(program);
    // Two screen-filling triangles, red then green, both half transparent.
    std::vector<Corner> corners;
    // Only the colour fields and u are taken from these two corners; positions come from
    // screenTriangle.
    for (Corner colour : {Corner{0, 0, 0, 1, 0, 0, 0.5f}, Corner{0, 0, 0, 0, 1, 0, 0.5f}})
        for (Corner c : screenTriangle()) {
            c.nx = colour.nx, c.ny = colour.ny, c.nz = colour.nz, c.u = colour.u;
            corners.push_back(c);
        }
    GLBaseStructure structure;
    upload(structure, corners);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    structure.draw();
    Pixel greenOnTop = pixel(32, 32);
    // With source-alpha blending over a cleared target, red at alpha 0.5 gives 128 red, and green
    // over it halves that to 64 and adds 128 green. Alpha goes 0 to 0.25 to 0.375, about 96.
    EXPECT_TRUE(greenOnTop.near({64, 128, 0, 96}, 2)) << greenOnTop;

    // The owner swaps the two triangles in place and re-sends the indices.
    unsigned int* indices = structure.getIndices();
    // Swaps the first triangle's three indices with the second's, so green is now drawn first and
    // red last.
    for (int i = 0; i < 3; ++i) std::swap(indices[i], indices[i + 3]);
    EXPECT_TRUE(structure.reorganize());
    clear(0, 0, 0, 0);
    structure.draw();
    Pixel redOnTop = pixel(32, 32);
    // Red drawn last gives the mirror of the first result, 128 red and 64 green, with the same
    // alpha.
    EXPECT_TRUE(redOnTop.near({128, 64, 0, 96}, 2)) << redOnTop;
    glDisable(GL_BLEND);
}

TEST_F(GLBaseStructureGLTest, EmptyOrClearedStructureDrawsNothing) {
    auto program = use(kAttributeVertex, kAttributeFragment);
    ASSERT_TRUE(program);
    GLBaseStructure empty;
    // Zero vertices and zero indices still produce a vertex array object, and drawing it does
    // nothing.
    EXPECT_TRUE(empty.make(new GPattern[0], 0, new unsigned int[0], 0));
    EXPECT_NE(empty.getVertexArrayName(), 0u);
    empty.draw();

    // After clear() a draw must not read indices from anywhere.
    GLBaseStructure cleared;
    upload(cleared, screenTriangle());
    EXPECT_TRUE(cleared.clear());
    EXPECT_EQ(cleared.getIndexCount(), 0);
    EXPECT_EQ(cleared.getVertices(), nullptr);
    EXPECT_EQ(cleared.getIndices(), nullptr);
    cleared.draw();

    GLBaseStructure fresh;
    fresh.draw();
    // None of the three structures drew anything, so the centre pixel stays fully transparent
    // black.
    EXPECT_EQ(pixel(32, 32), (Pixel{0, 0, 0, 0}));
}

TEST_F(GLBaseStructureGLTest, RemakeReusesAndClearLeavesNoGLObjectBehind) {
    GLBaseStructure structure;
    std::vector<unsigned int> buffers, arrays;
    for (int round = 0; round < 2; ++round) {
        upload(structure, screenTriangle());
        buffers.push_back(structure.getVertexBufferName());
        buffers.push_back(structure.getIndexBufferName());
        arrays.push_back(structure.getVertexArrayName());
        EXPECT_TRUE(pglIsBuffer(structure.getVertexBufferName()));
        EXPECT_TRUE(pglIsBuffer(structure.getIndexBufferName()));
        EXPECT_TRUE(pglIsVertexArray(structure.getVertexArrayName()));
    }
    // A remake gives the same objects new storage rather than new objects.
    EXPECT_EQ(buffers[2], buffers[0]);
    EXPECT_EQ(buffers[3], buffers[1]);
    EXPECT_EQ(arrays[1], arrays[0]);
    structure.clear();
    EXPECT_EQ(structure.getVertexBufferName(), 0u);
    EXPECT_EQ(structure.getIndexBufferName(), 0u);
    EXPECT_EQ(structure.getVertexArrayName(), 0u);
    // After clear, every name seen over both rounds is no longer a GL object.
    for (unsigned int name : buffers) EXPECT_FALSE(pglIsBuffer(name)) << "buffer " << name;
    for (unsigned int name : arrays) EXPECT_FALSE(pglIsVertexArray(name)) << "array " << name;
}

TEST_F(GLBaseStructureGLTest, DynamicUsageTakesEffectAtTheNextMake) {
    struct Case {
        const char* name;
        // Each case names the setter to call through a member-function pointer and the usage each
        // buffer should report after the following upload.
        void (GLBaseStructure::*change)();
        int vertexAfter, indexAfter;
    } cases[] = {
        {"vertices", &GLBaseStructure::setVerticesCanChanged, GL_DYNAMIC_DRAW, GL_STATIC_DRAW},
        {"indices", &GLBaseStructure::setIndicesCanChanged, GL_STATIC_DRAW, GL_DYNAMIC_DRAW},
    };
    for (const Case& c : cases) {
        GLBaseStructure structure;
        upload(structure, screenTriangle());
        (structure.*c.change)();
        // Calling the setter does not change storage that already exists; both buffers keep static
        // usage until the next upload makes them again.
        EXPECT_EQ(usage(GL_ARRAY_BUFFER, structure.getVertexBufferName()), GL_STATIC_DRAW)
            << "case " << c.name;
        EXPECT_EQ(usage(GL_ELEMENT_ARRAY_BUFFER, structure.getIndexBufferName()), GL_STATIC_DRAW)
            << "case " << c.name;
        upload(structure, screenTriangle());
        EXPECT_EQ(usage(GL_ARRAY_BUFFER, structure.getVertexBufferName()), c.vertexAfter)
            << "case " << c.name;
        EXPECT_EQ(usage(GL_ELEMENT_ARRAY_BUFFER, structure.getIndexBufferName()), c.indexAfter)
            << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
