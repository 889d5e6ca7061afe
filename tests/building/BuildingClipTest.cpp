/*
 * Tests BuildingClip, a box of cells that each hold a block, a rotation code and a colour, stored
 * with x running fastest. The fixture gives every test an ObjectBuilt with the block shader
 * program and its initial cube, so copies can be taken from placed blocks. The other tests build
 * clips directly through the constructor and at(). They check that copy orders its corners and
 * refuses oversized boxes, and that turn and mirror move each cell and reorient each block. They
 * also check that toText and fromText read back each other exactly and refuse malformed text with
 * a fixed message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "BuiltTestSupport.h"
#include "building/BlockOrientation.h"
#include "building/BuildingClip.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

class BuildingClipTest : public BuildingFixture {
protected:
    // The program is registered before setup because setup builds the avatars with it; CoutCapture
    // keeps setup's output out of the test log.
    void SetUp() override {
        BuildingFixture::SetUp();
        auto* program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
        building = std::make_unique<ObjectBuilt>(16);
        building->shaderProgram = program;
        CoutCapture quiet;
        ASSERT_TRUE(building->setup());  // a cube at (0, 0, 0) in material 0
    }
    // Avatars are released and the building dropped before the shader service ends, the reverse of
    // SetUp.
    void TearDown() override {
        building->releaseAvatars();
        building.reset();
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    // Colour index c picks material c, which copy turns back into colour c, as the checks on
    // palette(2) and palette(3) below expect.
    static const MaterialBase* palette(unsigned int c) {
        return static_cast<const MaterialBase*>(material(c));
    }
    // Values are cut to the field widths, 8 bits for block and rotation and 16 for colour; every
    // caller here stays within them.
    static ClipCell cell(int block, int rotation, int colour) {
        ClipCell c;
        c.block = static_cast<uint8_t>(block);
        c.rotation = static_cast<uint8_t>(rotation);
        c.colour = static_cast<uint16_t>(colour);
        return c;
    }

    // Blocks of every kind in every orientation, a third of the cells empty. The orientations
    // are then made the lowest of their shapes, as any turn or mirror leaves them.
    static BuildingClip mixedClip(int sx, int sy, int sz) {
        BuildingClip clip(sx, sy, sz);
        // A fixed seed keeps the clip, and so every failure, the same from run to run; two cells
        // in three get a block.
        std::mt19937 random(7);
        for (ClipCell& c : clip.cells)
            if (random() % 3) c = cell(random() % 9, random() % 24, random() % 65536);
        // Mirroring twice gives the same cells back with each rotation replaced by the lowest code
        // of its shape, so equality checks after turns do not trip over codes that differ but mean
        // the same shape.
        clip.mirror(0);
        clip.mirror(0);
        return clip;
    }

    std::unique_ptr<ObjectBuilt> building;
};

TEST_F(BuildingClipTest, CopyTakesTheBoxBetweenTwoCornersInAnyOrder) {
    CoutCapture quiet;
    // The wedge at (1, 0, 0) and the plate at (2, 1, 1), with the setup's cube at (0, 0, 0), are
    // the three blocks inside the box from (0, 0, 0) to (2, 1, 1).
    ASSERT_TRUE(
        building->addBlockLocal(block(1), 1, 0, 0, BuildingVoxel::matricesRotation[5], palette(2)));
    ASSERT_TRUE(building->addBlockLocal(block(8), 2, 1, 1, BuildingVoxel::matricesRotation[17],
                                        palette(3)));
    // Just outside the box, on every side that has a neighbour.
    ASSERT_TRUE(building->addBlockLocal(block(0), -1, 0, 0, Matrix4D::getI4(), palette(1)));
    ASSERT_TRUE(building->addBlockLocal(block(0), 3, 1, 1, Matrix4D::getI4(), palette(1)));
    ASSERT_TRUE(building->addBlockLocal(block(0), 0, 2, 0, Matrix4D::getI4(), palette(1)));
    ASSERT_TRUE(building->addBlockLocal(block(0), 0, 0, 2, Matrix4D::getI4(), palette(1)));

    // Both corners are inclusive, giving 3 × 2 × 2 cells, and a blockCount of 3 shows that none of
    // the four outside cubes was taken.
    const BuildingClip clip = BuildingClip::copy(*building, 0, 0, 0, 2, 1, 1);
    ASSERT_EQ(clip.sizeX(), 3);
    ASSERT_EQ(clip.sizeY(), 2);
    ASSERT_EQ(clip.sizeZ(), 2);
    ASSERT_EQ(clip.cells.size(), 12u);
    EXPECT_EQ(clip.blockCount(), 3);
    EXPECT_EQ(clip.at(0, 0, 0), cell(0, 0, 0));
    EXPECT_EQ(clip.at(1, 0, 0), cell(1, 5, 2));
    EXPECT_EQ(clip.at(2, 1, 1), cell(8, 17, 3));
    // The index is x + sizeX·(y + sizeY·z): (1, 0, 0) gives 1, and (2, 1, 1) gives 2 + 3·(1 + 2·1)
    // = 11.
    EXPECT_EQ(clip.cells[1], cell(1, 5, 2));  // x runs fastest
    EXPECT_EQ(clip.cells[11], cell(8, 17, 3));

    // The same box named from other corner pairs, swapped on one, two or all axes, must give the
    // identical clip.
    const int corners[][6] = {{2, 1, 1, 0, 0, 0}, {2, 0, 1, 0, 1, 0}, {0, 1, 0, 2, 0, 1}};
    for (const auto& c : corners)
        EXPECT_EQ(BuildingClip::copy(*building, c[0], c[1], c[2], c[3], c[4], c[5]), clip)
            << c[0] << " " << c[1] << " " << c[2] << " to " << c[3] << " " << c[4] << " " << c[5];
}

TEST_F(BuildingClipTest, BoxesPastTheGridOrTooLargeGiveWhatTheyCan) {
    // Across the grid's edge: the cells outside are empty.
    CoutCapture quiet;
    ASSERT_TRUE(building->addBlockLocal(block(2), 2047, 0, 0, Matrix4D::getI4(), palette(1)));
    // The box reaches past the grid's edge yet is copied at its full width of 5, and its one block
    // lands at index 2047 − 2046 = 1.
    const BuildingClip edge = BuildingClip::copy(*building, 2046, 0, 0, 2050, 0, 0);
    ASSERT_EQ(edge.sizeX(), 5);
    EXPECT_EQ(edge.blockCount(), 1);
    EXPECT_EQ(edge.at(1, 0, 0), cell(2, 0, 1));

    // A box whose side passes 4096 cells, or whose cells pass the cap, gives this empty clip
    // rather than a cut-down one.
    const BuildingClip none;
    const int boxes[][6] = {
        {-2048, 0, 0, 2048, 0, 0},       // a side of 4097
        {0, 0, 0, 4095, 4095, 16},       // 4096 × 4096 × 17 cells
        {INT_MIN, 0, 0, INT_MAX, 0, 0},  // a side past any int
        {INT_MAX, INT_MIN, 0, INT_MIN, INT_MAX, 0},
    };
    for (const auto& b : boxes) {
        const BuildingClip clip = BuildingClip::copy(*building, b[0], b[1], b[2], b[3], b[4], b[5]);
        EXPECT_EQ(clip, none) << b[0] << " " << b[1] << " " << b[2];
        EXPECT_TRUE(clip.cells.empty());
    }
    // The constructor keeps the same limits: a side below 1 or above 4096, or 4096 × 4096 × 17 =
    // 285,212,672 cells, gives the empty clip.
    const int sizes[][3] = {{0, 1, 1}, {1, -1, 1}, {1, 1, 4097}, {4096, 4096, 17}};
    for (const auto& s : sizes) EXPECT_EQ(BuildingClip(s[0], s[1], s[2]), none) << s[2];
    const BuildingClip one(1, 1, 1);
    ASSERT_EQ(one.cells.size(), 1u);
    // New cells start empty.
    EXPECT_TRUE(one.at(0, 0, 0).isEmpty());
}

// Every cell of a 2 × 3 × 4 clip is a cube (whose orientation stays 0) whose colour names the
// cell it came from. Each case gives where the cells (0,0,0), (1,0,0), (0,1,0) and (0,0,1) go;
// every other cell must follow the same steps.
TEST_F(BuildingClipTest, TurnsAndMirrorsMoveEveryCell) {
    // origin is where cell (0, 0, 0) lands, and stepX, stepY and stepZ are where (1, 0, 0), (0, 1,
    // 0) and (0, 0, 1) land; a turn or mirror moves cells by a fixed linear map plus an offset, so
    // these four points fix every cell.
    struct Case {
        const char* name;
        bool mirror;
        // quarters may be negative or past 3: −1 and +3 give the same cells, as do +5 and +1,
        // while 0 and +4 leave the clip as it was.
        int axis, quarters;
        // The size after the move: a quarter turn swaps the two sizes across its axis, while half
        // a turn or a mirror keeps them.
        int size[3];
        int origin[3], stepX[3], stepY[3], stepZ[3];
    } cases[] = {
        {"z +1", false, 2, 1, {3, 2, 4}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {2, 0, 1}},
        {"z -1", false, 2, -1, {3, 2, 4}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}},
        {"z +3", false, 2, 3, {3, 2, 4}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}},
        {"z +2", false, 2, 2, {2, 3, 4}, {1, 2, 0}, {0, 2, 0}, {1, 1, 0}, {1, 2, 1}},
        {"x +1", false, 0, 1, {2, 4, 3}, {0, 3, 0}, {1, 3, 0}, {0, 3, 1}, {0, 2, 0}},
        {"x -2", false, 0, -2, {2, 3, 4}, {0, 2, 3}, {1, 2, 3}, {0, 1, 3}, {0, 2, 2}},
        {"y +1", false, 1, 1, {4, 3, 2}, {0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {1, 0, 1}},
        {"y +5", false, 1, 5, {4, 3, 2}, {0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {1, 0, 1}},
        {"y -1", false, 1, -1, {4, 3, 2}, {3, 0, 0}, {3, 0, 1}, {3, 1, 0}, {2, 0, 0}},
        {"z 0", false, 2, 0, {2, 3, 4}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"x +4", false, 0, 4, {2, 3, 4}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"mirror x", true, 0, 0, {2, 3, 4}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 1}},
        {"mirror y", true, 1, 0, {2, 3, 4}, {0, 2, 0}, {1, 2, 0}, {0, 1, 0}, {0, 2, 1}},
        {"mirror z", true, 2, 0, {2, 3, 4}, {0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {0, 0, 2}},
    };
    // Colour 100x + 10y + z differs for every cell of 2 × 3 × 4 and fits 16 bits; cubes keep
    // orientation 0, so only positions can differ.
    BuildingClip original(2, 3, 4);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) original.at(x, y, z) = cell(0, 0, 100 * x + 10 * y + z);

    for (const Case& c : cases) {
        BuildingClip clip = original;
        if (c.mirror)
            clip.mirror(c.axis);
        else
            clip.turn(c.axis, c.quarters);
        ASSERT_EQ(clip.sizeX(), c.size[0]) << c.name;
        ASSERT_EQ(clip.sizeY(), c.size[1]) << c.name;
        ASSERT_EQ(clip.sizeZ(), c.size[2]) << c.name;
        // Moving never adds or drops cells.
        ASSERT_EQ(clip.cells.size(), 24u) << c.name;
        for (int z = 0; z < 4; ++z) {
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 2; ++x) {
                    int to[3];
                    // For "z +1", cell (1, 2, 3) goes to (2, 0, 0) + 1·(0, 1, 0) + 2·(−1, 0, 0) +
                    // 3·(0, 0, 1) = (0, 1, 3): x turns into +y and y into −x.
                    for (int d = 0; d < 3; ++d)
                        to[d] = c.origin[d] + x * (c.stepX[d] - c.origin[d]) +
                                y * (c.stepY[d] - c.origin[d]) + z * (c.stepZ[d] - c.origin[d]);
                    EXPECT_EQ(clip.at(to[0], to[1], to[2]), original.at(x, y, z))
                        << c.name << ": cell " << x << " " << y << " " << z;
                }
            }
        }
    }
}

// A 1 × 1 × 1 clip keeps its one cell in place, so only the rotation may change, and the colour,
// 3, must pass through untouched.
TEST_F(BuildingClipTest, BlocksTakeTheOrientationOfTheirTurnedOrMirroredShape) {
    // Orientation 4i + j turns j quarters about x, then i quarters about y; 16 a quarter about z.
    const struct Case {
        const char* name;
        bool mirror;
        int axis, quarters;
        int block, rotation, expected;
    } cases[] = {
        {"wedge about x", false, 0, 1, 1, 0, 1},
        {"wedge about x, back", false, 0, -1, 1, 1, 0},
        {"plate about z", false, 2, 1, 8, 0, 16},
        {"plate about z, back", false, 2, -1, 8, 16, 0},
        {"plate about y, twice", false, 1, 2, 8, 0, 8},
        {"plate across x", true, 0, 0, 8, 0, 8},
        {"plate across y", true, 1, 0, 8, 0, 0},
        {"cube", false, 1, 1, 0, 13, 0},
    };
    for (const Case& c : cases) {
        BuildingClip clip(1, 1, 1);
        clip.at(0, 0, 0) = cell(c.block, c.rotation, 3);
        if (c.mirror)
            clip.mirror(c.axis);
        else
            clip.turn(c.axis, c.quarters);
        EXPECT_EQ(clip.at(0, 0, 0), cell(c.block, c.expected, 3)) << c.name;
    }
}

TEST_F(BuildingClipTest, FourTurnsOrTwoMirrorsGiveTheClipBack) {
    const BuildingClip original = mixedClip(3, 4, 5);
    // Over 20 blocks in 60 cells makes the equalities below cover many kinds and codes.
    ASSERT_GT(original.blockCount(), 20);
    for (int axis = 0; axis < 3; ++axis) {
        BuildingClip clip = original;
        // Four quarters in one call and four single calls must each be the identity.
        clip.turn(axis, 4);
        EXPECT_EQ(clip, original) << "axis " << axis;
        for (int n = 0; n < 4; ++n) clip.turn(axis, 1);
        EXPECT_EQ(clip, original) << "axis " << axis;
        clip.turn(axis, 1);
        clip.turn(axis, -1);
        EXPECT_EQ(clip, original) << "axis " << axis;
        clip.mirror(axis);
        // One mirror of this random clip must change it, so the check after the second mirror is
        // not trivially true.
        EXPECT_FALSE(clip == original) << "axis " << axis;
        clip.mirror(axis);
        EXPECT_EQ(clip, original) << "axis " << axis;

        // Half a turn is the mirror across both other axes, blocks included.
        BuildingClip half = original;
        half.turn(axis, 2);
        BuildingClip mirrored = original;
        mirrored.mirror((axis + 1) % 3);
        mirrored.mirror((axis + 2) % 3);
        EXPECT_EQ(half, mirrored) << "axis " << axis;
    }
}

TEST_F(BuildingClipTest, TextReadsBackTheClip) {
    BuildingClip small(3, 2, 1);
    small.at(0, 1, 0) = cell(0, 5, 2);
    small.at(1, 1, 0) = cell(1, 0, 0);
    small.at(2, 1, 0) = cell(1, 0, 0);
    small.at(0, 0, 0).rotation = 7;  // an empty cell's other fields do not count
    // Cells go out in index order as runs: "n*" alone is n empty cells and "n*b:r:c" n copies of
    // one cell, with a count of 1 left out. Here (0..2, 0, 0) are empty, then come one 0:5:2 and
    // two 1:0:0.
    EXPECT_EQ(small.toText(), "3 2 1 3* 0:5:2 2*1:0:0");
    EXPECT_EQ(BuildingClip(2, 2, 2).toText(), "2 2 2 8*");

    const BuildingClip mixed = mixedClip(7, 5, 3);
    for (const BuildingClip* clip : {&std::as_const(small), &mixed}) {
        BuildingClip read;
        // A stale message must be cleared by a read that works.
        std::string error = "stale";
        ASSERT_TRUE(BuildingClip::fromText(clip->toText(), read, error)) << error;
        // The read clip equals small although small's first empty cell holds rotation 7, so
        // equality, like the text, ignores an empty cell's other fields.
        EXPECT_EQ(read, *clip);
        EXPECT_EQ(error, "");
        // Writing the read clip again gives the same text, so each clip has one written form.
        EXPECT_EQ(read.toText(), clip->toText());
    }
    // Longer forms of the same cells read too.
    BuildingClip read;
    std::string error;
    // Runs of empty cells may be split and equal cells left unmerged; both read as the same clip.
    ASSERT_TRUE(BuildingClip::fromText("3 2 1 1* 2* 1*0:5:2 1:0:0 1:0:0", read, error)) << error;
    EXPECT_EQ(read, small);
}

TEST_F(BuildingClipTest, MalformedTextIsRefusedWithItsReason) {
    const struct Case {
        std::string text;
        // Positions in messages count characters from 0: in "1 1 1  1*" the second space, at 6,
        // starts an empty field, and a trailing space reports the end, 9. A run count too large
        // for any integer still reads as too many cells, while a size that large is not a number,
        // and a long field is cut short in the message and ends in dots.
        const char* error;
    } cases[] = {
        {"", "the size along x is not a number: \"\""},
        {"3 2", "no size along z"},
        {"3 2 1", "the runs fill 0 of the 6 cells"},
        {"2 1 1 1*", "the runs fill 1 of the 2 cells"},
        {"1 1 1 2*", "more cells than the size holds (1)"},
        {"1 1 1 9999999999*", "more cells than the size holds (1)"},
        {"1 1 1 1* 0:0:0", "more cells than the size holds (1)"},
        {"0 1 1 1*", "the size along x, 0, is out of 1 to 4096"},
        {"1 4097 1 1*", "the size along y, 4097, is out of 1 to 4096"},
        {"1 1 99999999999 1*", "the size along z is not a number: \"99999999999\""},
        {"4096 4096 17 1*", "285212672 cells, more than 268435456"},
        {"1 1 1 9:0:0", "unknown block 9 (the catalog has 9)"},
        {"1 1 1 255:0:0", "unknown block 255 (the catalog has 9)"},
        {"1 1 1 0:24:0", "rotation 24 past 23"},
        {"1 1 1 0:0:65536", "colour 65536 past 65535"},
        {"1 1 1 0*", "the count of a run is not a whole number from 1: \"0*\""},
        {"1 1 1 *0:0:0", "the count of a run is not a whole number from 1: \"*0:0:0\""},
        {"1 1 1 0:0", "a cell is not block:rotation:colour: \"0:0\""},
        {"1 1 1 0:0:0:0", "a cell is not block:rotation:colour: \"0:0:0:0\""},
        {"1 1 1 0::0", "a cell is not block:rotation:colour: \"0::0\""},
        {"1 1 1 1*1*0:0:0", "a cell is not block:rotation:colour: \"1*0:0:0\""},
        {"1 1 1 " + std::string(40, '1'),
         "a cell is not block:rotation:colour: \"111111111111111111111111...\""},
        {"1 1 1  1*", "an empty field at 6"},
        {"1 1 1 1* ", "an empty field at 9"},
        {" 1 1 1 1*", "the size along x is not a number: \"\""},
        {"1 1 1 1*\n", "unexpected character of code 10 at 8"},
        {"1 1 1 -1*", "unexpected character '-' at 6"},
        {"1 1 x 1*", "unexpected character 'x' at 4"},
        {std::string("1 1 1 1*\0", 9), "unexpected character of code 0 at 8"},
    };
    // Each case starts from a clip with content of its own, so a failed read that touched it would
    // show.
    for (const Case& c : cases) {
        BuildingClip clip(1, 1, 2);
        clip.at(0, 0, 1) = cell(2, 3, 4);
        const BuildingClip before = clip;
        std::string error;
        EXPECT_FALSE(BuildingClip::fromText(c.text, clip, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(clip, before) << c.text;
    }
}

}  // namespace
