// Models read from models.txt with real OBJ files: their levels of detail are uploaded, and
// clones draw the shared geometry wherever they stand.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Shape.h"
#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "models/CompoundShallow3D.h"
#include "models/ModelManager.h"
#include "models/ModelShape.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureManager.h"
#include "scene/Compound3D.h"
#include "scene/IHandler3D.h"
#include "scene/SceneGLTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/ShapeIndexed3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// A flat grid of n x n points from -0.25 to 0.25 in x and y, facing +z, two triangles per cell;
// with texture coordinates when mapped. Each group in groups repeats the grid as its own object.
std::string gridObj(int n, bool mapped, const std::vector<std::string>& groups = {""}) {
    std::ostringstream out;
    // OBJ indices count across the whole file, so each repeated group offsets its corners by the
    // points written before it.
    int base = 0;
    for (const std::string& group : groups) {
        if (!group.empty()) out << "o " << group << "\n";
        if (mapped) out << "vn 0 0 1\n";
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Coordinates run from -0.25 at index 0 to 0.25 at index n-1; n must be at least 2
                // because of the division by n-1.
                out << "v " << -0.25f + 0.5f * i / (n - 1) << " " << -0.25f + 0.5f * j / (n - 1)
                    << " 0\n";
                if (mapped) out << "vt " << 1.0f * i / (n - 1) << " " << 1.0f * j / (n - 1) << "\n";
            }
        auto corner = [&](int i, int j) {
            // Corner numbers are 1-based: with n = 3, corner (1, 2) of the first group is 0 + 6 +
            // 1 + 1 = 8.
            const int k = base + j * n + i + 1;
            return mapped ? std::to_string(k) + "/" + std::to_string(k) + "/1" : std::to_string(k);
        };
        // Both triangles of a cell wind counter-clockwise seen from +z; n = 9 gives 8 x 8 cells,
        // 128 triangles.
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                out << "f " << corner(i, j) << " " << corner(i + 1, j) << " "
                    << corner(i + 1, j + 1) << "\n";
                out << "f " << corner(i, j) << " " << corner(i + 1, j + 1) << " "
                    << corner(i, j + 1) << "\n";
            }
        base += n * n;
    }
    return out.str();
}

// Counts triangles through nested compounds; any object that is not a plain shape is taken to be a
// Compound3D.
size_t triangleCount(IObject3D* object) {
    if (auto* mesh = dynamic_cast<Shape3D*>(object)) return mesh->shape->triangles.size();
    size_t count = 0;
    for (auto& [name, joint] : static_cast<Compound3D*>(object)->components)
        count += triangleCount(joint->component);
    return count;
}

class ModelManagerGLTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        // Shaders come from the source tree; textures and models come from the scratch directory.
        ShaderProgramManager::getInstance()->setPath(std::string(VELMUR_SOURCE_DIR) +
                                                     "/data/Shaders/");
        TextureManager::getInstance()->setPath(scratchDirectory() + "/");
        manager = ModelManager::getInstance();
        manager->path = scratchDirectory() + "/";
    }
    void TearDown() override {
        // The manager service is ended before the base teardown, and SetUp fetches the manager
        // again for the next test.
        ModelManager::endService();
        SceneGLTest::TearDown();
    }

    ModelManager* manager = nullptr;
};

// Each descriptor entry is a name, a model type, the kind of description and a file name; kind 1
// is followed by the model file.
TEST_F(ModelManagerGLTest, LoadedModelsCarryTheirLevelsOfDetail) {
    writeFile("plane.obj", gridObj(9, false));
    writeFile("poster.obj", gridObj(3, true));
    writeFile("pair.obj", gridObj(9, false, {"left", "right"}));
    writeFile("models.txt",
              "3\nplane ModelShape 1 plane.obj\nposter ModelShape 1 poster.obj\n"
              "pair ModelShape 1 pair.obj\n");
    CoutCapture cap;
    ASSERT_TRUE(manager->loadModels("models.txt")) << cap.str();
    // A textured mesh is a plain shape object, which has no reduced levels.
    EXPECT_TRUE(cap.contains("[ERROR] LOD generation for model is addressed with error"))
        << cap.str();
    EXPECT_TRUE(cap.contains("[Information] found models list: 3 item(s)"));

    struct Case {
        const char* name;
        const char* className;
        bool compound;
        int levels;
    } cases[] = {{"plane", "ShapeIndexed3D", false, 4},
                 {"pair", "Compound3D", true, 4},
                 {"poster", "Shape3D", false, 1}};
    // Plain and compound grids fill four levels, each with fewer triangles than the level before;
    // the textured poster fills only level 0.
    for (const Case& c : cases) {
        auto* model = dynamic_cast<ModelShape*>(manager->getModel(c.name));
        ASSERT_NE(model, nullptr) << "case " << c.name;
        EXPECT_EQ(model->compound, c.compound) << "case " << c.name;
        for (int lod = 0; lod < IModel3D::levelCount; ++lod) {
            IObject3D* object = model->getObject(lod);
            ASSERT_EQ(object != nullptr, lod < c.levels) << "case " << c.name << " lod " << lod;
            if (object == nullptr) continue;
            EXPECT_STREQ(object->getInstanceClassName(), c.className) << "case " << c.name;
            if (lod > 0) {
                EXPECT_LT(triangleCount(object), triangleCount(model->getObject(lod - 1)))
                    << "case " << c.name << " lod " << lod;
            }
        }
        // Every clone level refers to its own level, and a mesh clone's mother is whatever object
        // that level holds, null where the model has none.
        std::unique_ptr<IHandler3D> clones(model->createClones());
        for (short lod = 0; lod < IHandler3D::levelCount; ++lod) {
            auto* clone = dynamic_cast<IClone3D*>(clones->getRepresentative(lod));
            ASSERT_NE(clone, nullptr) << "case " << c.name;
            EXPECT_EQ(clone->modelIndex, lod) << "case " << c.name;
            EXPECT_STREQ(clone->getInstanceClassName(), c.compound ? "CompoundClone3D" : "Clone3D")
                << "case " << c.name;
            if (auto* mesh = dynamic_cast<Clone3D*>(clone)) {
                EXPECT_EQ(mesh->mother, model->getObject(lod)) << "case " << c.name;
            }
        }
    }
}

TEST_F(ModelManagerGLTest, ClonesDrawTheSharedMeshAtTheirOwnPlaces) {
    writeFile("plane.obj", gridObj(5, false));
    writeFile("pair.obj", gridObj(5, false, {"left", "right"}));
    // Entries may share a line: the descriptor is read word by word, with no need for line breaks.
    writeFile("models.txt", "2 plane ModelShape 1 plane.obj pair ModelShape 1 pair.obj\n");
    {
        CoutCapture cap;
        ASSERT_TRUE(manager->loadModels("models.txt")) << cap.str();
    }
    ShaderProgramBase* white = program(kWhiteFragment);
    for (const char* name : {"plane", "pair"}) {
        std::unique_ptr<IObject3D> left(manager->createClone(name));
        std::unique_ptr<IObject3D> right(manager->createClone(name));
        ASSERT_NE(left, nullptr) << "case " << name;
        ASSERT_NE(right, nullptr) << "case " << name;
        for (IObject3D* clone : {left.get(), right.get()}) {
            // Mesh clones take the program directly; a compound clone's parts are reached through
            // its shallow compound and are taken to be mesh clones.
            if (auto* mesh = dynamic_cast<Clone3D*>(clone)) mesh->shaderProgram = white;
            if (auto* compound = dynamic_cast<CompoundClone3D*>(clone)) {
                for (auto& [part, joint] : compound->shallow->components)
                    static_cast<Clone3D*>(joint->component)->shaderProgram = white;
            }
        }
        // The loader moves the grid's lowest corner (-0.25, -0.25) to the origin: it covers 0..0.5
        // in x and y, so these clones are centred on x = -0.5 and x = 0.5.
        left->setMatriceObjectOwned(new Matrix4D(translation(-0.75f, 0, 0)));
        right->setMatriceObjectOwned(new Matrix4D(translation(0.25f, 0, 0)));
        clear(0, 0, 0, 0);
        left->draw();
        right->draw();
        // y 0.25 lies inside the lifted grid's 0 to 0.5 span, while y -0.25 lies below it and x 0
        // falls in the gap between the two clones.
        EXPECT_EQ(at(-0.5f, 0.25f), kWhite) << "case " << name;
        EXPECT_EQ(at(0.5f, 0.25f), kWhite) << "case " << name;
        EXPECT_EQ(at(0.0f, 0.25f), kBlack) << "case " << name;
        EXPECT_EQ(at(-0.5f, -0.25f), kBlack) << "case " << name;

        // Deleting one clone leaves the shared geometry to the other.
        left.reset();
        clear(0, 0, 0, 0);
        right->draw();
        EXPECT_EQ(at(0.5f, 0.25f), kWhite) << "case " << name;
    }
}

}  // namespace
}  // namespace velmur::test
