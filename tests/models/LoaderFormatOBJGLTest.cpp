/*
 * Checks, with a live GL context, that the OBJ loader turns a three-group cube and its MTL library
 * into a compound of three uploaded shape components, each drawn with the program and texture its
 * material calls for. The fixture points the shader manager at the source tree's shaders, and
 * points the texture manager and the loader at the scratch directory. After each test it deletes
 * the fed object and cleans the loader. The test writes a white PNG and both text files, loads
 * through a stream naming the model, and then matches every component to an expected triangle
 * count and program.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <sstream>
#include <string>
#include <vector>

#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "geometry/TriangleTextured.h"
#include "models/LoaderFormatOBJ.h"
#include "render/GLBaseStructure.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"
#include "scene/Compound3D.h"
#include "scene/Joint3D.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// A cube from -1 to 1 in three groups: the four sides textured, top and bottom drawn with a
// program named in the MTL file, and one face whose material the MTL file does not define.
const char* kCubeObj = R"(mtllib cube.mtl
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 1 0
vn 0 -1 0
o sides
usemtl crate
f 1/1/1 4/4/1 3/3/1 2/2/1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1/3 5/2/3 8/3/3 4/4/3
f 2/1/4 3/4/4 7/3/4 6/2/4
o caps
usemtl soil
f 4/1/5 8/2/5 7/3/5 3/4/5
o bottom
usemtl undefined
f 1/1/6 2/2/6 6/3/6 5/4/6
)";

// The soil material has no image; the comment command maps it to the program named Soil, so the
// caps group is expected untextured but drawn with that program.
const char* kCubeMtl = R"(newmtl crate
Kd 1 1 1
map_Kd crate.png
newmtl soil
#mapmaterial soil Soil
)";

class LoaderGLTest : public GLFixture {
protected:
    // The base setup runs first; every path ends in a slash because file names are appended to it
    // directly.
    void SetUp() override {
        GLFixture::SetUp();
        ShaderProgramManager::getInstance()->setPath(std::string(VELMUR_SOURCE_DIR) +
                                                     "/data/Shaders/");
        TextureManager::getInstance()->setPath(scratchDirectory() + "/");
        loader.path = scratchDirectory() + "/";
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so a test that fails before feeding an object
        // still tears down without error; this runs before the base teardown.
        delete object;
        loader.clean();
        GLFixture::TearDown();
    }

    // Looks the program up by name and downcasts it, giving null when the registered object is not
    // a ShaderProgramBase.
    ShaderProgramBase* program(const char* name) {
        return dynamic_cast<ShaderProgramBase*>(
            ShaderProgramManager::getInstance()->getProgram(name));
    }

    LoaderFormatOBJ loader;
    IObject3D* object = nullptr;
};

TEST_F(LoaderGLTest, CubeWithMaterialsLoadsIntoAMadeCompound) {
    // Four by four pixels of four RGBA bytes each, 64 bytes of 255: an opaque white image; lodepng
    // returns 0 when the encode succeeds.
    const std::vector<unsigned char> white(4 * 4 * 4, 255);
    ASSERT_EQ(lodepng::encode(scratchDirectory() + "/crate.png", white, 4, 4), 0u);
    writeFile("cube.obj", kCubeObj);
    writeFile("cube.mtl", kCubeMtl);

    // The loader reads the model file name from this stream, not the model itself.
    std::istringstream descriptor("cube.obj");
    CoutCapture cap;
    ASSERT_TRUE(loader.load(descriptor)) << cap.str();
    EXPECT_FALSE(cap.contains("[ERROR]")) << cap.str();
    // The shipped programs may warn about bindings; the loader itself has nothing to say.
    EXPECT_FALSE(cap.contains("mapping failed")) << cap.str();
    EXPECT_FALSE(cap.contains("not consistent for culling")) << cap.str();

    bool compound = false;
    // The loader hands the object over once, setting the flag to say it is a compound; the test
    // owns it from here and TearDown deletes it.
    object = loader.feedObject(compound);
    EXPECT_TRUE(compound);
    auto* cube = dynamic_cast<Compound3D*>(object);
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->components.size(), 3u);
    EXPECT_EQ(loader.feedObject(compound), nullptr);

    // The lowest point of the cube is moved to height 0.
    Vector4D lowest;
    // The cube is written from -1 to 1, so a lowest y of 0 shows the loader lifted it by 1.
    ASSERT_TRUE(cube->getMinPointY(lowest));
    EXPECT_NEAR(lowest.y, 0.0f, 1e-4f);

    struct Expected {
        size_t triangles;
        ShaderProgramBase* program;
        bool textured;
    };
    // Four side quads give eight triangles and each single quad gives two; caps and bottom both
    // have two triangles, so only the program tells them apart, and the group whose material is
    // undefined is expected on the Wood program.
    const std::vector<Expected> parts = {{8, program("MapTextured"), true},
                                         {2, program("Soil"), false},
                                         {2, program("Wood"), false}};
    // Components are matched to expectations by content, so their iteration order does not matter.
    std::vector<bool> found(parts.size(), false);
    for (auto& entry : cube->components) {
        auto* part = dynamic_cast<Shape3D*>(entry.second->component);
        ASSERT_NE(part, nullptr);
        // Uploaded: one vertex record per corner.
        ASSERT_NE(part->structure, nullptr);
        EXPECT_NE(part->structure->getVertexArrayName(), 0u);
        // The uploaded index count is three per triangle, one vertex record per corner.
        EXPECT_EQ(part->structure->getIndexCount(), 3 * int(part->shape->triangles.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            if (part->shape->triangles.size() != parts[i].triangles ||
                part->shaderProgram != parts[i].program)
                continue;
            found[i] = true;
            EXPECT_EQ(part->texture != nullptr, parts[i].textured) << "part " << i;
            // Every face in the file gives uv indices, so all triangles are of the textured kind
            // even in parts with no texture bound.
            for (const Triangle* t : part->shape->triangles)
                EXPECT_NE(dynamic_cast<const TriangleTextured*>(t), nullptr) << "part " << i;
        }
    }
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(found[i]) << "part " << i;
    // The crate material's texture is the one the manager keeps under the image name without its
    // extension.
    ASSERT_EQ(loader.materials.count("crate"), 1u);
    EXPECT_EQ(loader.materials["crate"]->getTexture(),
              TextureManager::getInstance()->getTexture("crate"));
}

}  // namespace
}  // namespace velmur::test
