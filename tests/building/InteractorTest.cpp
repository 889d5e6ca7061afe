/*
 * Tests the building tool's editing logic without a GL context. CountingInteractor stands in for
 * the tool and replaces its preview refresh with a counter, so each test can check both the tool's
 * state and how many refreshes an action asked for. The fixture sets up the voxel tables and the
 * tool's block before each test. It ends the block store and material singletons afterwards, so
 * every test starts with an empty catalog and palette.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BuildingTestSupport.h"
#include "building/BuildingInteractor.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Triangle.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"

using namespace velmur;
using velmur::test::CoutCapture;

namespace {

// Counts the preview refreshes the tool asks for.
class CountingInteractor : public BuildingInteractor {
public:
    // Counts the refresh instead of drawing a preview; returning true lets the calling action
    // report success.
    bool updateTool() override {
        ++updates;
        return true;
    }
    int updates = 0;
};

class InteractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildingVoxel::init();
        tool.initBuildingBlock();
    }
    // Without ending both services, materials registered in one test would stay for the next, and
    // the palette test's count of 3 would fail.
    void TearDown() override {
        BuildingStore::endService();
        MaterialManager::endService();
    }

    CountingInteractor tool;
    Shape3D picked;  // any scene object: key actions with an object do nothing
    // The float value of a quarter turn (π/2), the angle that each rotation step is expected to
    // produce.
    const float quarter = 1.5707964f;
};

// This test has no fixture, so it ends the material service itself at its close.
TEST(IInteractorTest, ElementsMapSceneObjectsToModelObjects) {
    CountingInteractor tool;
    Shape3D a, b;
    Object model, other;
    tool.addElement(&a, &model);
    tool.addElement(nullptr, &other);
    tool.addElement(&b, nullptr);
    EXPECT_EQ(tool.getElement(&a), &model);
    EXPECT_EQ(tool.getElement(&b), nullptr);
    // Of the three additions, only the one whose scene object and model are both non-null is kept.
    EXPECT_EQ(tool.elements.size(), 1u);
    tool.addElement(&a, &other);
    EXPECT_EQ(tool.getElement(&a), &other);
    EXPECT_TRUE(tool.removeElement(&a));
    // Removing an object that is already gone still reports true.
    EXPECT_TRUE(tool.removeElement(&a));
    EXPECT_EQ(tool.getElement(&a), nullptr);
    EXPECT_EQ(tool.rotationAxis, 1);
    MaterialManager::endService();
}

TEST_F(InteractorTest, ThePaletteIsRegisteredOnceAndShared) {
    MaterialManager* manager = MaterialManager::getInstance();
    // Each palette entry must be found under the same pointer by its name and by its code, which
    // equals its index.
    const char* names[] = {"0", "01", "012"};
    for (unsigned int n = 0; n < 3; ++n) {
        ASSERT_NE(tool.materials[n], nullptr) << "case " << names[n];
        EXPECT_EQ(tool.materials[n]->getName(), names[n]) << "case " << names[n];
        EXPECT_EQ(tool.materials[n]->getCode(), n) << "case " << names[n];
        EXPECT_EQ(manager->getMaterial(names[n]), tool.materials[n]) << "case " << names[n];
        EXPECT_EQ(manager->getMaterialByCode(n), tool.materials[n]) << "case " << names[n];
    }
    // A second tool uses the registered palette instead of leaking its own.
    BuildingInteractor second;
    for (unsigned int n = 0; n < 3; ++n) EXPECT_EQ(second.materials[n], tool.materials[n]);
    // Three entries in all means the second tool registered no materials of its own.
    EXPECT_EQ(manager->materials.size(), 3u);
}

TEST_F(InteractorTest, BlockKeysCycleThroughTheCatalog) {
    struct Case {
        const char* name;
        unsigned int from;
        bool up;
        unsigned int to;
    } cases[] = {
        {"next", 3, true, 4},
        {"last to first", 8, true, 0},
        {"previous", 4, false, 3},
        {"first to last", 0, false, 8},
    };
    // The cases wrap both ways across a catalog whose indices run from 0 to 8, and each step asks
    // for exactly one refresh.
    for (const Case& c : cases) {
        tool.blockIndex = c.from;
        tool.updates = 0;
        EXPECT_TRUE(c.up ? tool.increase(nullptr, nullptr, nullptr, nullptr)
                         : tool.decrease(nullptr, nullptr, nullptr, nullptr))
            << "case " << c.name;
        EXPECT_EQ(tool.blockIndex, c.to) << "case " << c.name;
        EXPECT_EQ(tool.buildingBlock, BuildingStore::getInstance()->getBuildingBlock(c.to))
            << "case " << c.name;
        EXPECT_EQ(tool.updates, 1) << "case " << c.name;
    }
}

TEST_F(InteractorTest, MaterialKeysCycleThroughThePalette) {
    // From index 0, four increases run 1, 2, 0, 1 and wrap at 3. After a reset to 0, four
    // decreases run 2, 1, 0, 2. Eight calls give eight refreshes.
    const unsigned int up[] = {1, 2, 0, 1};
    for (unsigned int expected : up) {
        EXPECT_TRUE(tool.increaseMaterial());
        EXPECT_EQ(tool.materialIndex, expected);
    }
    tool.materialIndex = 0;
    const unsigned int down[] = {2, 1, 0, 2};
    for (unsigned int expected : down) {
        EXPECT_TRUE(tool.decreaseMaterial());
        EXPECT_EQ(tool.materialIndex, expected);
    }
    EXPECT_EQ(tool.updates, 8);
}

TEST_F(InteractorTest, RotationTurnsByQuarterTurnsAboutTheChosenAxis) {
    struct Case {
        const char* name;
        int axis;
        float amount;
        Matrix4D expected;
        bool acted;
    } cases[] = {
        {"no amount", 1, 0.0f, Matrix4D::getI4(), false},
        {"negative about y", 1, -3.0f, Matrix4D::getRy(-quarter), true},
        {"positive about x", 0, 0.2f, Matrix4D::getRx(quarter), true},
        {"positive about z", 2, 5.0f, Matrix4D::getRz(quarter), true},
        {"unknown axis", 5, 1.0f, Matrix4D::getI4(), true},
    };
    // Only the sign of the amount matters: -3, 0.2 and 5 each turn by one quarter. A zero amount
    // reports false and asks for no refresh. Axis 5 reports true but leaves the identity.
    for (const Case& c : cases) {
        tool.rotation = Matrix4D::getI4();
        tool.setRotationAxis(c.axis);
        tool.updates = 0;
        EXPECT_EQ(tool.rot(nullptr, nullptr, c.amount), c.acted) << "case " << c.name;
        EXPECT_EQ(tool.rotation, c.expected) << "case " << c.name;
        EXPECT_EQ(tool.updates, c.acted ? 1 : 0) << "case " << c.name;
    }
    // Quarter turns compose into orientations of the catalog's table.
    tool.rotation = Matrix4D::getI4();
    // Mixed quarter turns must always compose into one of the 24 orientations that have a rotation
    // code.
    for (int axis : {0, 1, 2, 1, 1, 0, 2, 2}) {
        tool.setRotationAxis(axis);
        tool.rot(nullptr, nullptr, 1.0f);
        EXPECT_LT(BuildingVoxel::getRotationCodeFromMatrix(tool.rotation), 24u);
    }
}

// With an object picked, block and rotation keys report false and change nothing, not even the
// refresh count.
TEST_F(InteractorTest, KeyActionsOnAPickedObjectDoNothing) {
    tool.blockIndex = 2;
    tool.buildingBlock = BuildingStore::getInstance()->getBuildingBlock(2);
    EXPECT_FALSE(tool.increase(&picked, nullptr, nullptr, nullptr));
    EXPECT_FALSE(tool.decrease(&picked, nullptr, nullptr, nullptr));
    EXPECT_FALSE(tool.rot(&picked, nullptr, 1.0f));
    EXPECT_EQ(tool.blockIndex, 2u);
    EXPECT_EQ(tool.rotation, Matrix4D::getI4());
    EXPECT_EQ(tool.updates, 0);
}

// Both mode keys report false yet still switch the mode, with or without a picked object. Each one
// asks for a refresh, three in all.
TEST_F(InteractorTest, InsertAndDeleteSwitchTheMode) {
    EXPECT_FALSE(tool.suppress(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(tool.suppressMode);
    EXPECT_FALSE(tool.suppress(&picked, nullptr, nullptr, nullptr));
    EXPECT_TRUE(tool.suppressMode);
    EXPECT_FALSE(tool.add(&picked, nullptr, nullptr, nullptr));
    EXPECT_FALSE(tool.suppressMode);
    EXPECT_EQ(tool.updates, 3);
    EXPECT_FALSE(tool.drag(&picked, nullptr, nullptr));
}

TEST_F(InteractorTest, PicksOnObjectsThatAreNotABuildingAreIgnored) {
    ObjectBuilt building(16);
    {
        CoutCapture quiet;
        ASSERT_TRUE(building.setup());
    }
    const Triangle face(Vector4D(0, 1, 0, 1), Vector4D(0, 1, 1, 1), Vector4D(1, 1, 1, 1));
    const Vector4D origin(0.3f, 3.0f, 0.6f, 1.0f), direction(0, -1, 0, 0);
    Object notABuilding;
    tool.addElement(&picked, &notABuilding);
    struct Case {
        const char* name;
        IObject3D* object;
    } cases[] = {
        {"not registered", building.compound},
        {"registered to another model", &picked},
        {"nothing picked", nullptr},
    };
    // For each rejected pick, move and release both report false. The cells above the face stay
    // empty, and toolMatrix keeps the identity that is set before each case.
    for (const Case& c : cases) {
        tool.toolMatrix = Matrix4D::getI4();
        EXPECT_FALSE(tool.release(c.object, &face, &origin, &direction)) << "case " << c.name;
        EXPECT_FALSE(tool.move(c.object, &face, &origin, &direction)) << "case " << c.name;
        EXPECT_EQ(building.getVoxel(0, 2, 0), nullptr) << "case " << c.name;
        EXPECT_EQ(building.getVoxel(0, 1, 0), nullptr) << "case " << c.name;
        EXPECT_EQ(tool.toolMatrix, Matrix4D::getI4()) << "case " << c.name;
    }
    // Registered but with no block chosen.
    tool.setBuilding(&building);
    // The building is now registered, but with no block chosen a release must still add nothing.
    tool.buildingBlock = nullptr;
    EXPECT_FALSE(tool.release(building.compound, &face, &origin, &direction));
    EXPECT_EQ(building.getVoxel(0, 1, 0), nullptr);
    // The avatars are released before the local building goes out of scope, as the other tests do.
    building.releaseAvatars();
}

}  // namespace
