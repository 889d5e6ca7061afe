/*
 * GL tests of Shape3D. They check what make() writes into the object's GL structure: one
 * flat-shaded record per triangle corner, with its material code and the textured flag. They also
 * check how draw() handles the program, the object matrix, colours, age, visibility, face culling
 * and textures. Each test hands a mesh to a Shape3D with a program from SceneGLTest, calls make()
 * and then draw(), and reads framebuffer pixels through at(). Reorganize is checked to reorder
 * whole triangles back to front, and only while the index array still matches the mesh.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Material.h"
#include "geometry/TriangleTextured.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"
#include "scene/SceneGLTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"

namespace velmur::test {
namespace {

// Takes one channel from each colour uniform and the time as alpha, so a single pixel shows all
// four values draw() sent.
const char* kUniformFragment = R"(#version 330 core
uniform vec4 color1;
uniform vec4 color2;
uniform vec4 color3;
uniform float time;
out vec4 colour;
void main() { colour = vec4(color1.r, color2.g, color3.b, time); })";

// Samples the bound texture at the coordinates the vertex shader passes on.
const char* kTextureFragment = R"(#version 330 core
uniform sampler2D textureSampler;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(textureSampler, uv); })";

// Material 1 red, 2 green, anything else blue.
const char* kMaterialFragment = R"(#version 330 core
flat in int material;
out vec4 colour;
void main() {
    colour = material == 1 ? vec4(1, 0, 0, 1) : material == 2 ? vec4(0, 1, 0, 1) : vec4(0, 0, 1, 1);
})";

// A triangle that covers the whole square -1..1 in the plane z.
void addScreenTriangle(Shape& shape, float z, const Material* m = nullptr) {
    // Corners (-1,-1), (3,-1) and (-1,3): the long edge runs along x + y = 2, which passes through
    // (1, 1). So the whole square -1..1 lies inside the triangle and every sampled pixel is
    // covered.
    shape.addTriangle(
        new Triangle(P(-1, -1, z), P(3, -1, z), P(-1, 3, z), m, nullptr, nullptr, nullptr));
}

using Shape3DGLTest = SceneGLTest;

// The cube has 12 triangles, so 36 records, one per corner and none shared: index k names record
// k.
TEST_F(Shape3DGLTest, MakeWritesThreeFlatShadedRecordsPerTriangle) {
    Material clay("clay");
    clay.code = 7;
    auto* cube = Shape::generateCube();
    cube->setMaterial(&clay);
    Shape3D object(cube);
    ShaderProgramBase* white = program(kWhiteFragment);
    object.setShaderProgram(white);
    // The current program is forgotten first, which shows that make() makes the object's program
    // current by itself.
    ShaderProgramManager::getInstance()->forgetCurrentProgram();

    ASSERT_TRUE(object.make());
    EXPECT_EQ(ShaderProgramManager::getInstance()->getCurrentProgram(), white);
    EXPECT_FALSE(object.textured);
    ASSERT_EQ(object.structure->getIndexCount(), 36);
    EXPECT_NE(object.structure->getVertexArrayName(), 0u);
    const GPattern* records = object.structure->getVertices();
    const unsigned int* indices = object.structure->getIndices();
    int k = 0;
    for (const Triangle* t : cube->triangles) {
        // Points from the cube's centre toward the triangle's centroid. For a triangle on the face
        // z = 1 its z part is 0.5, so the unit normal (0, 0, 1) gives the dot product 0.5 whatever
        // the x and y parts are.
        const Vector4D outward = t->getIsoBaryCenter() - P(0.5f, 0.5f, 0.5f);
        for (int j = 0; j < 3; ++j, ++k) {
            const GPattern& r = records[k];
            EXPECT_EQ(indices[k], static_cast<unsigned int>(k));
            EXPECT_TRUE(vectorNear(P(r.x, r.y, r.z), *t->points[j])) << "record " << k;
            const Vector4D normal = D(r.nx, r.ny, r.nz);
            EXPECT_NEAR(normal.norm3D(), 1.0f, 1e-6f) << "record " << k;
            // Unit and along an axis: its dot with the way out of the cube is 0.5.
            EXPECT_NEAR(normal.scal3D(outward), 0.5f, 1e-5f) << "record " << k;
            // Every record carries the material code set on the cube, 7 here.
            EXPECT_EQ(r.materialCode, 7) << "record " << k;
        }
    }
}

// The quad -1..0 moved by (1, 1) covers 0..1. The top-right quarter is lit and the other sampled
// quarters stay black.
TEST_F(Shape3DGLTest, DrawsWhereItsMatrixPutsIt) {
    Shape3D object(quadShape(-1, -1, 0, 0));
    object.setShaderProgram(program(kWhiteFragment));
    ASSERT_TRUE(object.make());
    *object.getMatrixObjectChange() = translation(1, 1, 0);
    object.changeMatrixObject();
    object.draw();
    EXPECT_EQ(at(0.5f, 0.5f), kWhite);
    EXPECT_EQ(at(-0.5f, -0.5f), kBlack);
    EXPECT_EQ(at(-0.5f, 0.5f), kBlack);
}

TEST_F(Shape3DGLTest, SendsColoursAndAgeAtEachDraw) {
    Shape3D object(quadShape(-1, -1, 1, 1));
    object.setShaderProgram(program(kUniformFragment));
    ASSERT_TRUE(object.make());
    // Colours are set after make(). The draw below picks them up.
    object.colored = true;
    object.colors[0] = Vector4D(1, 0, 0, 0);
    object.colors[1] = Vector4D(0, 0.5f, 0, 0);
    object.colors[2] = Vector4D(0, 0, 0.25f, 0);
    object.setAge(0.75f);
    object.draw();
    // Expected bytes: red 1 gives 255, green 0.5 gives 127.5, so 128, blue 0.25 gives 63.75, so
    // 64, and age 0.75 gives 191.25, so 191. One step of rounding is allowed.
    EXPECT_TRUE(at(0, 0).near(Pixel{255, 128, 64, 191}, 1)) << at(0, 0);

    // Uncoloured, the program keeps what it was last sent; the age is sent every time.
    object.colored = false;
    object.setAge(0.5f);
    object.draw();
    // The colour channels are those of the first draw, and alpha follows the new age: 0.5 gives
    // 128.
    EXPECT_TRUE(at(0, 0).near(Pixel{255, 128, 64, 128}, 1)) << at(0, 0);
}

TEST_F(Shape3DGLTest, HiddenObjectMakesNoProgramCurrentAndDrawsNothing) {
    ShaderProgramBase* other = program(kUniformFragment);
    Shape3D object(quadShape(-1, -1, 1, 1));
    object.setShaderProgram(program(kWhiteFragment));
    ASSERT_TRUE(object.make());
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    // Another program is made current first, so the test can see that drawing a hidden object
    // leaves it current.
    manager->useProgram(other);

    object.hide();
    object.draw();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<unsigned int>(current), other->getProgramRaw());
    EXPECT_EQ(manager->getCurrentProgram(), other);
    EXPECT_EQ(object.shaderProgram->pMObject, nullptr) << "no matrix was sent";
    EXPECT_EQ(at(0, 0), kBlack);

    object.show();
    object.draw();
    // Once the object is shown, draw() switches the manager to the object's own program.
    EXPECT_EQ(manager->getCurrentProgram(), object.shaderProgram);
    EXPECT_EQ(at(0, 0), kWhite);
}

TEST_F(Shape3DGLTest, DoubleSidedObjectShowsItsBackAndLeavesCullingAsItWas) {
    // Clockwise as seen by the viewer: a back face.
    auto* back = new Shape();
    back->addTriangle(new Triangle(P(-1, -1, 0), P(-1, 1, 0), P(1, -1, 0)));
    Shape3D object(back);
    object.setShaderProgram(program(kWhiteFragment));
    ASSERT_TRUE(object.make());
    // Culling is on for the first draw, so the one-sided object's back face is discarded.
    glEnable(GL_CULL_FACE);

    object.draw();
    EXPECT_EQ(at(-0.5f, -0.5f), kBlack);
    // The object becomes double-sided. Its draw shows the back face and leaves culling on, as it
    // was before.
    object.setSimpleSide(false);
    object.draw();
    EXPECT_EQ(at(-0.5f, -0.5f), kWhite);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // With back faces shown for everything (F2), drawing leaves culling off.
    glDisable(GL_CULL_FACE);
    // Culling that was off before the draw is still off after it. draw() leaves culling as it
    // found it rather than always turning it back on.
    object.draw();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glEnable(GL_CULL_FACE);
}

TEST_F(Shape3DGLTest, TexturedMeshIsSampledThroughItsCoordinates) {
    // Quadrants bottom-left, bottom-right, top-left, top-right; the file's first rows are the
    // texture's bottom rows.
    const Pixel quadrants[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    // An 8 by 8 image, each quarter 4 by 4 pixels of one colour. Rows are written bottom-first, so
    // y from 4 up selects the upper quadrants.
    const unsigned size = 8;
    std::vector<unsigned char> image;
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            // The quadrant index is 2 for the top half plus 1 for the right half. For example, x 5
            // and y 2 pick index 1, green.
            const Pixel& p = quadrants[(y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0)];
            image.insert(image.end(), {p.r, p.g, p.b, p.a});
        }
    // lodepng::encode returns 0 on success. The file goes to the fixture's scratch directory,
    // where the texture manager is pointed next.
    ASSERT_EQ(lodepng::encode(scratchDirectory() + "/quarters.png", image, size, size), 0u);
    TextureManager::getInstance()->setPath(scratchDirectory() + "/");
    // The texture is asked for by the file's name without its extension.
    TextureBase* texture = TextureManager::getInstance()->getTexture("quarters");
    ASSERT_NE(texture, nullptr);

    // Texture coordinates follow the quad's corners in order. Image corner (0, 0) lands on screen
    // corner (-1, -1), so each image quadrant lands on the matching quarter of the screen.
    const Vector4D uv[4] = {D(0, 0, 0), D(1, 0, 0), D(1, 1, 0), D(0, 1, 0)};
    auto* mesh = new Shape();
    TriangleTextured::addShapeQuad(mesh, P(-1, -1, 0), P(1, -1, 0), P(1, 1, 0), P(-1, 1, 0),
                                   nullptr, false, nullptr, nullptr, nullptr, nullptr, &uv[0],
                                   &uv[1], &uv[2], &uv[3]);
    Shape3D object(mesh);
    object.setShaderProgram(program(kTextureFragment));
    object.setTexture(texture);
    ASSERT_TRUE(object.make());
    // make() turned textured on. The test never set it.
    EXPECT_TRUE(object.textured);
    object.draw();
    texture->unbind();
    EXPECT_EQ(at(-0.5f, -0.5f), quadrants[0]);
    EXPECT_EQ(at(0.5f, -0.5f), quadrants[1]);
    EXPECT_EQ(at(-0.5f, 0.5f), quadrants[2]);
    EXPECT_EQ(at(0.5f, 0.5f), quadrants[3]);
}

TEST_F(Shape3DGLTest, ReorganizeDrawsTheFarthestTrianglesFirst) {
    Material red("red"), green("green"), blue("blue");
    red.code = 1;
    green.code = 2;
    blue.code = 3;
    // The eye at z = 0.5 looking down -z; the triangles are listed near, middle, far.
    const Matrix4D view = translation(0, 0, -0.5f);
    auto* mesh = new Shape();
    addScreenTriangle(*mesh, 0.3f, &red);
    addScreenTriangle(*mesh, 0.0f, &blue);
    addScreenTriangle(*mesh, -0.3f, &green);
    Shape3D object(mesh);
    object.setShaderProgram(program(kMaterialFragment, view));
    // Before make() there is no index array, so reorganize() reports false.
    EXPECT_FALSE(object.reorganize(view)) << "nothing made to reorder yet";
    ASSERT_TRUE(object.make());

    object.draw();
    EXPECT_EQ(at(0, 0), (Pixel{0, 255, 0, 255})) << "list order: the far one is drawn last";

    ASSERT_TRUE(object.reorganize(view));
    const unsigned int* indices = object.structure->getIndices();
    // The triangle blocks are reversed: the far green one, records 6..8, comes first, and the near
    // red one, records 0..2, comes last.
    EXPECT_EQ(std::vector<unsigned int>(indices, indices + 9),
              (std::vector<unsigned int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    EXPECT_TRUE(object.indexes.empty());
    clear(0, 0, 0, 0);
    object.draw();
    EXPECT_EQ(at(0, 0), (Pixel{255, 0, 0, 255})) << "back to front: the near one is drawn last";

    // A mesh that changed since make() no longer matches the index array.
    addScreenTriangle(*object.shape, 0.1f);
    EXPECT_FALSE(object.reorganize(view));
    EXPECT_EQ(std::vector<unsigned int>(indices, indices + 9),
              (std::vector<unsigned int>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
}

TEST_F(Shape3DGLTest, MakeWithoutMeshLeavesTheStructureAlone) {
    Shape3D object(quadShape(-1, -1, 1, 1));
    object.setShaderProgram(program(kWhiteFragment));
    ASSERT_TRUE(object.make());
    const unsigned int arrayName = object.structure->getVertexArrayName();
    // The mesh is kept aside and restored below, so the object still holds it afterwards.
    auto* kept = object.shape;
    object.shape = nullptr;
    // make() without a mesh fails before touching the structure. The vertex array name and the six
    // indices from the earlier make() remain.
    EXPECT_FALSE(object.make());
    EXPECT_EQ(object.structure->getVertexArrayName(), arrayName);
    EXPECT_EQ(object.structure->getIndexCount(), 6);
    object.shape = kept;

    // clear() empties the structure: nothing is drawn afterwards.
    EXPECT_TRUE(object.clear());
    EXPECT_EQ(object.structure->getIndexCount(), 0);
    object.draw();
    EXPECT_EQ(at(0, 0), kBlack);
}

}  // namespace
}  // namespace velmur::test
