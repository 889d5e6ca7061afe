/*
 * Tests the BuildingStore singleton's block catalog. It checks the nine built-in blocks, their
 * meshes (by triangle count, enclosed volume and bounding box), the copies and voxels a block
 * hands out, and the numbering of added blocks. Every test reaches the catalog through
 * getInstance. The fixture ends the service after each test, so the next getInstance builds the
 * nine blocks afresh and a block added by one test never reaches another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BuildingTestSupport.h"
#include "geometry/Shape.h"

using namespace velmur;

namespace {

class BuildingStoreTest : public ::testing::Test {
protected:
    void TearDown() override { BuildingStore::endService(); }
};

// Signed volume enclosed by the faces: positive when they are closed and turned outwards.
double volume(const Shape& shape) {
    double sum = 0.0;
    // Each face adds the triple product of its corners, six times the signed volume of the
    // tetrahedron it spans with the origin; on a closed mesh the parts lying outside the solid
    // cancel, so where the origin sits does not matter.
    for (const Triangle* t : shape.triangles) {
        const Vector4D& a = *t->points[0];
        const Vector4D& b = *t->points[1];
        const Vector4D& c = *t->points[2];
        sum += a.scal3D(b.pvect3D(c));
    }
    return sum / 6.0;
}

TEST_F(BuildingStoreTest, CatalogHoldsNineBlocksInIdOrder) {
    BuildingStore* store = BuildingStore::getInstance();
    EXPECT_EQ(store, BuildingStore::getInstance());
    ASSERT_EQ(store->blocks.size(), 9u);
    for (unsigned int id = 0; id < 9; ++id) {
        const BuildingBlock* b = store->getBuildingBlock(id);
        ASSERT_NE(b, nullptr) << "case " << id;
        EXPECT_EQ(b, store->blocks[id]) << "case " << id;
        EXPECT_EQ(b->id, id) << "case " << id;
        EXPECT_STREQ(b->getInstanceClassName(), "BuildingBlock");
        ASSERT_NE(b->shape, nullptr) << "case " << id;
    }
    EXPECT_EQ(store->getBuildingBlock(9), nullptr);
    // Both the first id past the catalog and the largest unsigned value give null.
    EXPECT_EQ(store->getBuildingBlock(4294967295u), nullptr);
    EXPECT_STREQ(store->getInstanceClassName(), "BuildingStore");
}

TEST_F(BuildingStoreTest, FlatBlocksHaveTheirShapes) {
    // Box volumes are width × depth × height, e.g. post 0.5 × 0.5 × 1 = 0.25; boxes have 12
    // triangles (two per face), the wedge 8 (two triangular ends plus three rectangles) and the
    // corner 4, a tetrahedron of volume 1/6.
    struct Case {
        unsigned int id;
        const char* name;
        size_t triangles;
        double volume;
        Vector4D max;
    } cases[] = {
        {0, "cube", 12, 1.0, Vector4D(1, 1, 1, 1)},
        {1, "wedge", 8, 0.5, Vector4D(1, 1, 1, 1)},
        {2, "corner", 4, 1.0 / 6.0, Vector4D(1, 1, 1, 1)},
        {6, "post", 12, 0.25, Vector4D(0.5f, 0.5f, 1, 1)},
        {7, "rod", 12, 0.01, Vector4D(0.1f, 0.1f, 1, 1)},
        {8, "plate", 12, 0.1, Vector4D(0.1f, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        const Shape& shape = *BuildingStore::getInstance()->getBuildingBlock(c.id)->shape;
        EXPECT_EQ(shape.triangles.size(), c.triangles) << "case " << c.name;
        EXPECT_NEAR(volume(shape), c.volume, 1e-5) << "case " << c.name;
        Vector4D low, high;
        ASSERT_TRUE(shape.getLimits(low, high)) << "case " << c.name;
        // Every flat block has its low corner on the origin of its cell, so only the upper corner
        // differs between cases.
        EXPECT_EQ(low, Vector4D(0, 0, 0, 1)) << "case " << c.name;
        EXPECT_EQ(high, c.max) << "case " << c.name;
    }
    // The wedge's slope is the plane y + z = 1.
    for (const Triangle* t : BuildingStore::getInstance()->getBuildingBlock(1)->shape->triangles)
        for (const Vector4D* p : t->points) EXPECT_LE(p->y + p->z, 1.0f + 1e-6f);
}

TEST_F(BuildingStoreTest, RoundBlocksFitTheCell) {
    const BuildingStore* store = BuildingStore::getInstance();
    const Shape& coarse = *store->getBuildingBlock(3)->shape;
    const Shape& smooth = *store->getBuildingBlock(4)->shape;
    const Shape& sphere = *store->getBuildingBlock(5)->shape;
    // A cylinder of diameter 1 and height 1 holds π/4 ≈ 0.785 and a ball of diameter 1 π/6 ≈
    // 0.524; the faceted meshes are expected to enclose less than these, and the finer cylinder
    // more than the coarse one.
    const double cylinder = M_PI * 0.25;
    for (const Shape* shape : {&coarse, &smooth, &sphere}) {
        Vector4D low, high;
        ASSERT_TRUE(shape->getLimits(low, high));
        EXPECT_NEAR(low.z, 0.0f, 1e-5f);
        EXPECT_NEAR(high.z, 1.0f, 1e-5f);
        EXPECT_GE(low.x, -1e-5f);
        EXPECT_GE(low.y, -1e-5f);
        EXPECT_LE(high.x, 1.0f + 1e-5f);
        EXPECT_LE(high.y, 1.0f + 1e-5f);
        EXPECT_GT(volume(*shape), 0.0);
    }
    EXPECT_GT(smooth.triangles.size(), coarse.triangles.size());
    EXPECT_LT(volume(coarse), volume(smooth));
    EXPECT_LT(volume(smooth), cylinder);
    EXPECT_GT(volume(smooth), 0.95 * cylinder);
    EXPECT_LT(volume(sphere), M_PI / 6.0);
    EXPECT_GT(volume(sphere), 0.9 * M_PI / 6.0);
}

TEST_F(BuildingStoreTest, BlocksHandOutCopiesAndVoxels) {
    const BuildingBlock* wedge = BuildingStore::getInstance()->getBuildingBlock(1);
    Shape* copy = wedge->createShape();
    ASSERT_NE(copy, nullptr);
    // createShape returns a new Shape equal to the block's own, and the caller deletes it.
    EXPECT_NE(copy, wedge->shape);
    EXPECT_EQ(*copy, *wedge->shape);
    delete copy;

    BuildingVoxel* v = wedge->createVoxel();
    EXPECT_EQ(v->block, wedge);
    EXPECT_EQ(v->material, nullptr);
    EXPECT_EQ(v->rotationCode, 0u);
    delete v;

    BuildingBlock bare(Shape::generateCube());
    // Once releaseShape has dropped the block's shape, createShape has nothing to copy and returns
    // null.
    bare.releaseShape();
    EXPECT_EQ(bare.shape, nullptr);
    EXPECT_EQ(bare.createShape(), nullptr);
}

TEST_F(BuildingStoreTest, AddBlockNumbersAndEndServiceRebuilds) {
    BuildingStore* store = BuildingStore::getInstance();
    auto* extra = new BuildingBlock(nullptr);
    // An added block gets the next id, 9 after the nine built-in ones, and the id is written into
    // the block as well.
    EXPECT_EQ(store->addBlock(extra), 9u);
    EXPECT_EQ(extra->id, 9u);
    EXPECT_EQ(store->getBuildingBlock(9), extra);

    BuildingStore::endService();
    EXPECT_EQ(BuildingStore::buildingStore, nullptr);
    BuildingStore::endService();  // nothing left to end
    // The rebuilt catalog holds only the nine built-in blocks again.
    EXPECT_EQ(BuildingStore::getInstance()->blocks.size(), 9u);
}

}  // namespace
