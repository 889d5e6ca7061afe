// The block panel's pictures: the faces turned to the eye, in the picture's square, nearest last.
#include <gtest/gtest.h>

#include <algorithm>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "editor/BlockPicture.h"

namespace velmur {

namespace {

class BlockPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildingVoxel::init()); }
    void TearDown() override { BuildingStore::endService(); }
    static BlockPicture of(unsigned int block, unsigned int rotation) {
        const BuildingBlock* b = BuildingStore::getInstance()->getBuildingBlock(block);
        return BlockPicture::of(*b->shape, BuildingVoxel::matricesRotation[rotation]);
    }
};

}  // namespace

// Seen from above its front-right corner, a cube shows three faces, two triangles each: its top
// lit most, and all of it inside the square.
TEST_F(BlockPictureTest, ACubeShowsItsTopFrontAndRightFaces) {
    const BlockPicture cube = of(0, 0);
    ASSERT_EQ(cube.faces.size(), 6u);
    std::vector<float> lights;
    for (const BlockPicture::Face& f : cube.faces) {
        lights.push_back(f.light);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(f.x[k], 0.0f);
            EXPECT_LE(f.x[k], 1.0f);
            EXPECT_GE(f.y[k], 0.0f);
            EXPECT_LE(f.y[k], 1.0f);
        }
    }
    std::sort(lights.begin(), lights.end());
    lights.erase(std::unique(lights.begin(), lights.end(),
                             [](float a, float b) { return std::abs(a - b) < 1e-4f; }),
                 lights.end());
    EXPECT_EQ(lights.size(), 3u);
    // The top face is the highest on the picture (y grows downwards) and the brightest.
    const auto centreY = [](const BlockPicture::Face& f) { return f.y[0] + f.y[1] + f.y[2]; };
    const auto top =
        std::min_element(cube.faces.begin(), cube.faces.end(),
                         [&](const BlockPicture::Face& a, const BlockPicture::Face& b) {
                             return centreY(a) < centreY(b);
                         });
    EXPECT_FLOAT_EQ(top->light, lights.back());
}

// The picture follows the orientation: a wedge turned shows other faces.
TEST_F(BlockPictureTest, AnOrientationTurnsThePicture) {
    const BlockPicture upright = of(1, 0), turned = of(1, 5);
    bool differ = upright.faces.size() != turned.faces.size();
    for (size_t i = 0; !differ && i < upright.faces.size(); ++i)
        differ = upright.faces[i].x[0] != turned.faces[i].x[0] ||
                 upright.faces[i].light != turned.faces[i].light;
    EXPECT_TRUE(differ);
}

}  // namespace velmur
