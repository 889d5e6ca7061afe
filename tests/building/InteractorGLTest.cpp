#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "editor/AddShapeInteractor.h"
#include "geometry/MaterialManager.h"
#include "render/GLBaseStructure.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"
#include "world/World.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// The application's set-up: a world looking down -z from the origin, the building tilted and
// pushed 10 units away, registered with the world and with the tool, and the tool's preview.
class InteractorGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        BuildingVoxel::init();
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        ShaderProgramManager::getInstance()->setPath(std::string(root ? root : ".") +
                                                     "/data/Shaders/");
        world = new World();
        world->setProjection(1.0f, kWidth, kHeight, 1.0f, 100.0f);
        tool = new AddShapeInteractor();
        world->setInteractor(tool);
        CoutCapture quiet;
        program = static_cast<ShaderProgramBase*>(
            ShaderProgramManager::getInstance()->getProgram("Multi"));
        ASSERT_NE(program, nullptr);
        world->initializeShaderProgram(program);
        building = new ObjectBuilt(16);
        building->shaderProgram = program;
        ASSERT_TRUE(building->setup());
        placeLikeTheApplication(*building);
        ASSERT_TRUE(building->refreshCompound());
        world->addElement("Building", building->compound);
        tool->setBuilding(building);
        tool->world = world;
        ASSERT_TRUE(tool->initCurrentAddShape());
    }
    void TearDown() override {
        if (world) world->removeElement("Building");
        if (building) building->releaseAvatars();
        delete building;
        delete world;  // with the preview
        delete tool;
        BuildingStore::endService();
        MaterialManager::endService();
        GLFixture::TearDown();
    }

    // The world matrix of the corner of a cell.
    Matrix4D cellPlacement(const Cell& c) const {
        Matrix4D m = *building->compound->matrixObject;
        const Vector4D corner = m * Vector4D(c.i, c.j, c.k, 1.0f);
        m.setPosition(corner.x, corner.y, corner.z);
        return m;
    }

    // A ray from the eye to a point of a face of a cell (outward axis), and the world's pick.
    struct Pick {
        IObject3D* object = nullptr;
        Triangle face;
        Vector4D origin, direction;
    };
    Pick pickFace(const Cell& c, const Vector4D& axis) {
        const Vector4D skew(0.13f, 0.07f, 0.11f, 0.0f);
        Vector4D local = Vector4D(c.i + 0.5f, c.j + 0.5f, c.k + 0.5f, 1.0f) + axis * 0.5f +
                         (skew - axis * skew.scal3D(axis));
        Pick pick;
        pick.origin = Vector4D(0, 0, 0, 1);
        pick.direction = *building->compound->matrixObject * local - pick.origin;
        pick.direction.w = 0.0f;
        pick.direction.normalize3D();
        pick.object = world->pickObject(pick.origin, pick.direction, pick.face);
        return pick;
    }

    // The outward axes of the faces of a cell that the eye sees.
    std::vector<Vector4D> visibleFaces(const Cell& c) const {
        std::vector<Vector4D> faces;
        const Matrix4D& m = *building->compound->matrixObject;
        for (int axis = 0; axis < 3; ++axis) {
            for (float sign : {1.0f, -1.0f}) {
                Vector4D normal;
                normal.setValue(sign, axis);
                const Vector4D centre =
                    m * (Vector4D(c.i + 0.5f, c.j + 0.5f, c.k + 0.5f, 1.0f) + normal * 0.5f);
                if ((m * normal).scal3D(Vector4D(0, 0, 0, 1) - centre) > 0.0f)
                    faces.push_back(normal);
            }
        }
        return faces;
    }

    World* world = nullptr;
    AddShapeInteractor* tool = nullptr;
    ObjectBuilt* building = nullptr;
    ShaderProgramBase* program = nullptr;
};

TEST_F(InteractorGLTest, ThePreviewIsAnUnpickableCopyOfTheBlockInTheWorld) {
    ASSERT_NE(tool->tool, nullptr);
    EXPECT_FALSE(tool->tool->pickable);
    // Drawn translucent by the marker program, after the building, so it is not taken for a block.
    EXPECT_EQ(tool->tool->shaderProgram, ShaderProgramManager::getInstance()->getProgram(
                                             AddShapeInteractor::markerProgramName));
    EXPECT_EQ(tool->tool->elementType, IObject3D::elementBlended);
    bool registered = false;
    for (const auto& entry : world->getElements()) registered |= entry.second == tool->tool;
    EXPECT_TRUE(registered);
    EXPECT_EQ(tool->buildingBlock, BuildingStore::getInstance()->getBuildingBlock(0));
    EXPECT_EQ(tool->tool->structure->getIndexCount(), 36);

    struct Case {
        const char* name;
        bool suppress;
        unsigned int materialIndex;
        Vector4D low, high;
        unsigned int code;
    } cases[] = {
        {"block to add", false, 2, {0, 0, 0, 1}, {1, 1, 1, 1}, 2},
        {"marker of removal", true, 2, {-0.05f, -0.05f, -0.05f, 1}, {1.05f, 1.05f, 1.05f, 1}, 0},
    };
    for (const Case& c : cases) {
        tool->materialIndex = c.materialIndex;
        if (c.suppress)
            tool->suppress(nullptr, nullptr, nullptr, nullptr);
        else
            tool->add(nullptr, nullptr, nullptr, nullptr);
        Vector4D low, high;
        ASSERT_TRUE(tool->tool->shape->getLimits(low, high)) << "case " << c.name;
        EXPECT_EQ(low, c.low) << "case " << c.name;
        EXPECT_EQ(high, c.high) << "case " << c.name;
        for (const Triangle* t : tool->tool->shape->triangles)
            EXPECT_EQ(t->material->getCode(), c.code) << "case " << c.name;
    }
    // The next block, turned, is previewed turned about its cell's centre.
    tool->add(nullptr, nullptr, nullptr, nullptr);
    tool->increase(nullptr, nullptr, nullptr, nullptr);
    tool->setRotationAxis(2);
    tool->rot(nullptr, nullptr, 1.0f);
    Shape expected(*BuildingStore::getInstance()->getBuildingBlock(1)->shape);
    expected.transform(building->getPlacement(tool->rotation, 0, 0, 0));
    EXPECT_TRUE(*tool->tool->shape == expected);
}

TEST_F(InteractorGLTest, WithoutTheProgramOrTheWorldThereIsNoPreview) {
    AddShapeInteractor noWorld;
    EXPECT_FALSE(noWorld.initCurrentAddShape());
    EXPECT_EQ(noWorld.tool, nullptr);

    // "Multi" put aside (the building still draws with it) and not loadable from the path.
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    ShaderProgram* multi = manager->getPrograms()["Multi"];
    manager->getPrograms().erase("Multi");
    manager->setPath("/nonexistent/");
    AddShapeInteractor noProgram;
    noProgram.world = world;
    {
        CoutCapture quiet;
        EXPECT_FALSE(noProgram.initCurrentAddShape());
    }
    EXPECT_EQ(noProgram.tool, nullptr);
    manager->getPrograms()["Multi"] = multi;
}

// The marker stands in the cell a release then changes, in both modes, for every face the eye
// sees; the world's picking goes through the marker to the building.
TEST_F(InteractorGLTest, MoveShowsTheCellThatTheReleaseChanges) {
    const Cell cube = {0, 0, 0};
    const std::vector<Vector4D> faces = visibleFaces(cube);
    ASSERT_EQ(faces.size(), 3u);
    for (const Vector4D& axis : faces) {
        const Cell next = {cube.i + int(axis.x), cube.j + int(axis.y), cube.k + int(axis.z)};
        const std::string name = "face " + std::to_string(int(axis.x)) + "," +
                                 std::to_string(int(axis.y)) + "," + std::to_string(int(axis.z));

        tool->add(nullptr, nullptr, nullptr, nullptr);
        Pick pick = pickFace(cube, axis);
        ASSERT_EQ(pick.object, building->compound) << "case " << name;
        ASSERT_TRUE(tool->move(pick.object, &pick.face, &pick.origin, &pick.direction))
            << "case " << name;
        EXPECT_EQ(*tool->tool->matrixObject, cellPlacement(next)) << "case " << name;
        EXPECT_EQ(tool->toolMatrix, cellPlacement(next)) << "case " << name;
        // The marker now stands between the eye and the face: picking must not stop at it.
        pick = pickFace(cube, axis);
        ASSERT_EQ(pick.object, building->compound) << "case " << name;
        CoutCapture quiet;
        ASSERT_TRUE(tool->release(pick.object, &pick.face, &pick.origin, &pick.direction))
            << "case " << name;
        ASSERT_NE(building->getVoxel(next.i, next.j, next.k), nullptr) << "case " << name;

        // In removal mode the marker covers the picked block, and the release removes it.
        tool->suppress(nullptr, nullptr, nullptr, nullptr);
        pick = pickFace(next, axis);
        ASSERT_EQ(pick.object, building->compound) << "case " << name;
        ASSERT_TRUE(tool->move(pick.object, &pick.face, &pick.origin, &pick.direction))
            << "case " << name;
        EXPECT_EQ(*tool->tool->matrixObject, cellPlacement(next)) << "case " << name;
        ASSERT_TRUE(tool->release(pick.object, &pick.face, &pick.origin, &pick.direction))
            << "case " << name;
        EXPECT_EQ(building->getVoxel(next.i, next.j, next.k), nullptr) << "case " << name;
        EXPECT_NE(building->getVoxel(0, 0, 0), nullptr) << "case " << name;
        EXPECT_EQ(building->getAvatar(originCluster)->structure->getIndexCount(), 36)
            << "case " << name;
    }
}

TEST_F(InteractorGLTest, AReleaseUploadsTheEditedClusterWithTheToolsChoices) {
    tool->materialIndex = 1;
    tool->blockIndex = 2;
    tool->buildingBlock = BuildingStore::getInstance()->getBuildingBlock(2);
    tool->rotation = BuildingVoxel::matricesRotation[6];
    const Vector4D axis = visibleFaces({0, 0, 0}).front();
    const Cell next = {int(axis.x), int(axis.y), int(axis.z)};
    Pick pick = pickFace({0, 0, 0}, axis);
    CoutCapture quiet;
    ASSERT_TRUE(tool->release(pick.object, &pick.face, &pick.origin, &pick.direction));
    const BuildingVoxel* voxel = building->getVoxel(next.i, next.j, next.k);
    ASSERT_NE(voxel, nullptr);
    EXPECT_EQ(voxel->block->id, 2u);
    EXPECT_EQ(voxel->material, tool->materials[1]);
    EXPECT_EQ(voxel->rotationCode, 6u);
    Shape3D* avatar = building->getAvatar(clusterOf(next));
    EXPECT_EQ(avatar->structure->getIndexCount(),
              3 * static_cast<int>(avatar->shape->triangles.size()));
    // The avatar drawn where its triangles say: at the compound's placement.
    EXPECT_EQ(*avatar->matrixObject, *building->compound->matrixObject);
}

// The world forwards its selection commands to the tool with the selected object, here none.
TEST_F(InteractorGLTest, WorldCommandsReachTheTool) {
    world->deleteSelection();
    EXPECT_TRUE(tool->suppressMode);
    world->addSelection();
    EXPECT_EQ(tool->blockIndex, 1u);
    world->subtractSelection();
    world->subtractSelection();
    EXPECT_EQ(tool->blockIndex, 8u);
    tool->setRotationAxis(0);
    world->rotSelection(-0.5f);
    EXPECT_EQ(tool->rotation, Matrix4D::getRx(-1.5707964f));
    // Once an object is selected, keys that change the block or its turn do nothing.
    world->setSelection(building->compound);
    world->addSelection();
    world->rotSelection(1.0f);
    EXPECT_EQ(tool->blockIndex, 8u);
    EXPECT_EQ(tool->rotation, Matrix4D::getRx(-1.5707964f));
}

}  // namespace
