/*
 * Checks how BlockOrientation maps a block's orientation code through a mirror or a quarter turn.
 * The fixture rebuilds each block's corners from its shape's triangles, placed with
 * BuildingVoxel's rotation matrices about the cell's centre. It compares shapes as point sets
 * within a small tolerance, so two codes count as equal whenever they give the same corners. On
 * that basis the tests check the transform matrices on the axes and that transformed returns the
 * lowest code whose shape matches the transformed one. They also cover hand-picked cases, repeated
 * transforms that restore the shape, and out-of-range input that comes back unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "building/BlockOrientation.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"

using namespace velmur;

namespace {

using Transform = BlockOrientation::Transform;

// Indexed by a Transform's value in failure messages, so its order has to follow the enum's: the
// three mirrors, then the three turns.
const char* const transformNames[] = {"mirror x", "mirror y", "mirror z",
                                      "turn x",   "turn y",   "turn z"};

// Shapes are compared as sets of distinct corners, never by triangle order or by rotation code,
// since a symmetric block reaches the same corners from several codes.
class BlockOrientationTest : public test::BuildingFixture {
protected:
    // The distinct corners of a block placed with a rotation about the cell's centre, then taken
    // through `after` (about the centre too).
    static std::vector<Vector4D> corners(unsigned int id, unsigned int rotation,
                                         const Matrix4D& after = Matrix4D::getI4()) {
        // The product applies the placing rotation first and `after` second, as matrices act on
        // the vector to their right.
        const Matrix4D m = after * BuildingVoxel::matricesRotation[rotation];
        std::vector<Vector4D> out;
        for (const Triangle* t : block(id)->shape->triangles) {
            for (const Vector4D* p : t->points) {
                // Moving the cell's centre to the origin makes both matrices act about that
                // centre, so a placed corner and a transformed corner can be compared directly.
                Vector4D q = m * (*p - Vector4D(0.5f, 0.5f, 0.5f, 0.0f));
                // A corner shared by several triangles is kept once.
                if (!near(out, q)) out.push_back(q);
            }
        }
        return out;
    }

    // The tolerance of 2e-4 on x, y and z absorbs rounding from the rotation matrices; w is not
    // compared.
    static bool near(const std::vector<Vector4D>& points, const Vector4D& p) {
        for (const Vector4D& q : points)
            if (std::fabs(q.x - p.x) < 2e-4f && std::fabs(q.y - p.y) < 2e-4f &&
                std::fabs(q.z - p.z) < 2e-4f)
                return true;
        return false;
    }

    // Every point of each list must lie near some point of the other, so order and duplicates do
    // not matter.
    static bool same(const std::vector<Vector4D>& a, const std::vector<Vector4D>& b) {
        for (const Vector4D& p : a)
            if (!near(b, p)) return false;
        for (const Vector4D& p : b)
            if (!near(a, p)) return false;
        return true;
    }

    // The failure message: the block's name, then for example "orientation 3, turn x".
    static std::string name(unsigned int id, unsigned int rotation, int transform) {
        return block(id)->name + ", orientation " + std::to_string(rotation) + ", " +
               transformNames[transform];
    }
};

TEST_F(BlockOrientationTest, TransformsTakeAxesWhereTheRightHandRuleSends) {
    const Vector4D x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0);
    const struct Case {
        Transform transform;
        Vector4D x, y, z;  // the images of the axes
    } cases[] = {
        {BlockOrientation::mirrorX, x * -1.0f, y, z}, {BlockOrientation::mirrorY, x, y * -1.0f, z},
        {BlockOrientation::mirrorZ, x, y, z * -1.0f}, {BlockOrientation::turnX, x, z, y * -1.0f},
        {BlockOrientation::turnY, z * -1.0f, y, x},   {BlockOrientation::turnZ, y, x * -1.0f, z},
    };
    for (const Case& c : cases) {
        const Matrix4D m = BlockOrientation::matrix(c.transform);
        EXPECT_EQ(m * x, c.x) << transformNames[c.transform];
        EXPECT_EQ(m * y, c.y) << transformNames[c.transform];
        EXPECT_EQ(m * z, c.z) << transformNames[c.transform];
        // A point with w 1 at the origin must stay put, so the matrix holds no translation and
        // turns about the origin itself.
        EXPECT_EQ(m * Vector4D(0, 0, 0, 1), Vector4D(0, 0, 0, 1)) << transformNames[c.transform];
    }
}

// For every block, orientation and transform: the orientation given has the transformed shape,
// and no lower code has it.
TEST_F(BlockOrientationTest, GivesTheLowestOrientationWithTheTransformedShape) {
    const unsigned int blockCount =
        static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    // The catalog size is pinned so that block id 9, used as unknown below, stays unknown.
    ASSERT_EQ(blockCount, 9u);
    for (unsigned int id = 0; id < blockCount; ++id) {
        // placed[r] is the block's shape at code r, built once per block and indexed by the result
        // of transformed.
        std::vector<std::vector<Vector4D>> placed;
        for (unsigned int r = 0; r < BuildingVoxel::rotationCount; ++r)
            placed.push_back(corners(id, r));
        for (unsigned int r = 0; r < BuildingVoxel::rotationCount; ++r) {
            for (int t = 0; t < BlockOrientation::transformCount; ++t) {
                const auto transform = static_cast<Transform>(t);
                const unsigned int given = BlockOrientation::transformed(id, r, transform);
                // Checked first so that placed[given] below never reads past the table.
                ASSERT_LT(given, BuildingVoxel::rotationCount) << name(id, r, t);
                const std::vector<Vector4D> wanted =
                    corners(id, r, BlockOrientation::matrix(transform));
                EXPECT_TRUE(same(placed[given], wanted)) << name(id, r, t) << " gave " << given;
                // A symmetric block fits many codes, and any lower one that fits means transformed
                // did not pick the lowest; a cube, for instance, must always give 0.
                for (unsigned int lower = 0; lower < given; ++lower)
                    EXPECT_FALSE(same(placed[lower], wanted))
                        << name(id, r, t) << " gave " << given << ", " << lower << " fits too";
            }
        }
    }
}

TEST_F(BlockOrientationTest, KnownBlocksTakeKnownOrientations) {
    // Orientation 4i + j turns j quarters about x, then i quarters about y.
    const struct Case {
        unsigned int block, rotation;
        Transform transform;
        unsigned int expected;
    } cases[] = {
        {0, 13, BlockOrientation::turnY, 0},   // a cube has a single orientation
        {0, 7, BlockOrientation::mirrorZ, 0},  //
        {1, 0, BlockOrientation::mirrorX, 0},  // the wedge's slope runs along x
        {1, 0, BlockOrientation::turnX, 1},    // a turn is the orientation turned
        {8, 0, BlockOrientation::mirrorX, 8},  // the plate to the far side: half a turn about y
        {8, 0, BlockOrientation::mirrorY, 0},  // the plate spans y
        {8, 0, BlockOrientation::turnZ, 16},   // the plate's thin side along y: a quarter about z
        {6, 0, BlockOrientation::turnX, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockOrientation::transformed(c.block, c.rotation, c.transform), c.expected)
            << name(c.block, c.rotation, c.transform);
}

TEST_F(BlockOrientationTest, TwoMirrorsOrFourTurnsGiveTheShapeBack) {
    const unsigned int blockCount =
        static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    for (unsigned int id = 0; id < blockCount; ++id) {
        for (unsigned int r = 0; r < BuildingVoxel::rotationCount; ++r) {
            for (int t = 0; t < BlockOrientation::transformCount; ++t) {
                const auto transform = static_cast<Transform>(t);
                // Mirrors come before turnX in the enum: a mirror undoes itself after two steps, a
                // quarter turn after four.
                const int times = t < BlockOrientation::turnX ? 2 : 4;
                // r need not be the lowest code of its shape, while each result of transformed is,
                // so the end result is compared by shape, not by number.
                unsigned int back = r;
                for (int n = 0; n < times; ++n)
                    back = BlockOrientation::transformed(id, back, transform);
                EXPECT_TRUE(same(corners(id, back), corners(id, r))) << name(id, r, t);
            }
        }
    }
}

TEST_F(BlockOrientationTest, UnknownBlocksAndOrientationsAreLeftAlone) {
    // Each input out of range, whether block 9 with nine blocks in the catalog, the largest
    // unsigned id, rotation 24, or transformCount used as a transform, gives back the rotation
    // passed in.
    EXPECT_EQ(BlockOrientation::transformed(9, 5, BlockOrientation::turnZ), 5u);
    EXPECT_EQ(BlockOrientation::transformed(0xFFFFFFFFu, 3, BlockOrientation::mirrorX), 3u);
    EXPECT_EQ(BlockOrientation::transformed(1, 24, BlockOrientation::turnX), 24u);
    EXPECT_EQ(BlockOrientation::transformed(1, 7, BlockOrientation::transformCount), 7u);
}

}  // namespace
