/*
 * Tests BuildingVoxel's table of cube rotations and the lookup of a matrix's code in it. It also
 * tests saving and loading a voxel as block id, material code and rotation code. The fixture
 * registers materials 0 to 3 and ends the catalog and the material manager after each test. Load
 * resolves ids and codes back to the catalog's blocks and the manager's materials, so a saved
 * voxel reloads to the same pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "support/CoutCapture.h"

using namespace velmur;
using velmur::test::CoutCapture;

namespace {

class BuildingVoxelTest : public velmur::test::BuildingFixture {};

// Cofactor expansion of the upper-left 3×3 along its first row.
float determinant3(const Matrix4D& r) {
    const float* m = r.m;  // column-major: row r, column c at 4c + r
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// One ±1 per column and a determinant of +1 make each entry a rotation taking axes onto axes; 3!
// axis orders × 8 sign choices give 48 such matrices, half of them mirrors, so 24 distinct entries
// are the whole set.
TEST_F(BuildingVoxelTest, TableHoldsTheTwentyFourProperRotationsOfTheCube) {
    for (unsigned int k = 0; k < BuildingVoxel::rotationCount; ++k) {
        const Matrix4D& r = BuildingVoxel::matricesRotation[k];
        // a signed permutation of the axes with a determinant of +1, nothing in the 4th row/column
        for (int c = 0; c < 3; ++c) {
            int units = 0;
            for (int row = 0; row < 3; ++row) {
                const float v = r.m[4 * c + row];
                EXPECT_NEAR(std::fabs(v), std::round(std::fabs(v)), 1e-6f) << "case " << k;
                units += std::fabs(v) > 0.5f;
            }
            EXPECT_EQ(units, 1) << "case " << k << " column " << c;
        }
        EXPECT_NEAR(determinant3(r), 1.0f, 1e-6f) << "case " << k;
        for (int n : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(r.m[n], 0.0f) << "case " << k;
        EXPECT_EQ(r.m[15], 1.0f) << "case " << k;
        for (unsigned int other = 0; other < k; ++other)
            EXPECT_NE(r, BuildingVoxel::matricesRotation[other]) << "case " << k << " " << other;
        EXPECT_EQ(BuildingVoxel::getRotationCodeFromMatrix(r), k);
    }
    EXPECT_EQ(BuildingVoxel::matricesRotation[0], Matrix4D::getI4());
}

TEST_F(BuildingVoxelTest, TableIsClosedUnderComposition) {
    // Every product of two entries must itself be found in the table, 24 × 24 = 576 pairs in all.
    for (const Matrix4D& a : BuildingVoxel::matricesRotation)
        for (const Matrix4D& b : BuildingVoxel::matricesRotation)
            EXPECT_LT(BuildingVoxel::getRotationCodeFromMatrix(a * b),
                      BuildingVoxel::rotationCount);
}

TEST_F(BuildingVoxelTest, RotationCodeOfAMatrix) {
    Matrix4D translated = Matrix4D::getI4();
    // The lookup ignores translation: the identity moved 5 along x still gives 0, and entry 13
    // moved still gives 13.
    translated.setPosition(5.0f, 0.0f, 0.0f);
    Matrix4D turnedAndMoved = BuildingVoxel::matricesRotation[13];
    turnedAndMoved.translate3D(Vector4D(-3, 2, 100, 0));
    Matrix4D scaled = Matrix4D::getI4();
    scaled.enlarge(2.0f);
    Matrix4D mirrored = Matrix4D::getI4();
    mirrored.m[0] = -1.0f;
    struct Case {
        const char* name;
        Matrix4D matrix;
        unsigned int code;
    } cases[] = {
        {"identity", Matrix4D::getI4(), 0},
        {"identity moved", translated, 0},
        {"table entry moved", turnedAndMoved, 13},
        {"quarter turn about x", Matrix4D::getRx(static_cast<float>(M_PI / 2)), 1},
        {"quarter turn about y", Matrix4D::getRy(static_cast<float>(M_PI / 2)), 4},
        {"quarter turn about z", Matrix4D::getRz(static_cast<float>(M_PI / 2)), 16},
        {"three quarters about z", Matrix4D::getRz(static_cast<float>(3 * M_PI / 2)), 20},
        {"half turn about x", Matrix4D::getRx(static_cast<float>(M_PI)), 2},
        {"scaled by 2", scaled, 24},
        {"mirror", mirrored, 24},
        {"eighth turn", Matrix4D::getRz(static_cast<float>(M_PI / 4)), 24},
        {"zero matrix", Matrix4D(), 24},
    };
    // Matrices outside the table (scaled, mirrored, turned an eighth or all zero) give 24, one
    // past the last code.
    for (const Case& c : cases)
        EXPECT_EQ(BuildingVoxel::getRotationCodeFromMatrix(c.matrix), c.code) << "case " << c.name;
}

TEST_F(BuildingVoxelTest, SavedAsClassLineBlockMaterialAndRotation) {
    // Block 2, material 1, rotation 5, each written on its own line after the class name.
    const BuildingVoxel* v = voxel(2, 1, 5);
    std::ostringstream out;
    ASSERT_TRUE(v->save(out));
    EXPECT_EQ(out.str(), "BuildingVoxel\n2\n1\n5\n");

    std::istringstream in(out.str());
    std::string word;
    in >> word;
    BuildingVoxel loaded;
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.block, v->block);
    EXPECT_EQ(loaded.material, v->material);
    EXPECT_EQ(loaded.rotationCode, 5u);
    delete v;
}

TEST_F(BuildingVoxelTest, UnknownMaterialCodeLeavesTheMaterialNull) {
    std::istringstream in("7 99 3");
    BuildingVoxel v;
    ASSERT_TRUE(v.load(in));
    // An unknown material code is no error: block and rotation still load and the material stays
    // null.
    EXPECT_EQ(v.block, block(7));
    EXPECT_EQ(v.material, nullptr);
    EXPECT_EQ(v.rotationCode, 3u);
}

TEST_F(BuildingVoxelTest, LoadFailuresLeaveTheVoxelUntouched) {
    // Read into an unsigned, "-1" wraps to 4294967295 and is reported as an unknown block; 24 is
    // the first rotation code out of range.
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"nothing", "", "[ERROR] BuildingVoxel loading failed, stream unreadable"},
        {"two numbers", "1 2", "[ERROR] BuildingVoxel loading failed, stream unreadable"},
        {"word for a number", "1 two 3", "[ERROR] BuildingVoxel loading failed, stream unreadable"},
        {"past the catalog", "9 0 0", "[ERROR] BuildingVoxel loading failed, unknown block id: 9"},
        {"negative block", "-1 0 0",
         "[ERROR] BuildingVoxel loading failed, unknown block id: 4294967295"},
        {"rotation 24", "0 0 24",
         "[ERROR] BuildingVoxel loading failed, rotation code out of range: 24"},
    };
    for (const Case& c : cases) {
        // Starting from block 1, rotation 2 and no material shows that fields are set only after
        // every check passes: in "rotation 24", block 0 and material 0 are valid yet neither is
        // taken.
        BuildingVoxel v(block(1));
        v.rotationCode = 2;
        std::istringstream in(c.text);
        // CoutCapture collects what is written to std::cout while it lives; each failure prints
        // exactly one line.
        CoutCapture cap;
        EXPECT_FALSE(v.load(in)) << "case " << c.name;
        EXPECT_EQ(cap.lines(), std::vector<std::string>{c.message}) << "case " << c.name;
        EXPECT_EQ(v.block, block(1)) << "case " << c.name;
        EXPECT_EQ(v.material, nullptr) << "case " << c.name;
        EXPECT_EQ(v.rotationCode, 2u) << "case " << c.name;
    }
}

TEST_F(BuildingVoxelTest, SavingWithoutBlockOrMaterialWritesNothing) {
    BuildingVoxel noMaterial(block(0));
    BuildingVoxel noBlock;
    noBlock.material = material(0);
    for (const BuildingVoxel* v : {&noMaterial, &noBlock}) {
        std::ostringstream out;
        CoutCapture cap;
        // A block and a material are both needed: without either, save writes nothing to the
        // stream, prints one error and returns false.
        EXPECT_FALSE(v->save(out));
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(cap.str(), "[ERROR] BuildingVoxel saving failed, block or material missing\n");
    }
}

}  // namespace
