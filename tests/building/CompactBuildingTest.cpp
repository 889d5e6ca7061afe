/*
 * Writes buildings to the compact byte form with CompactBuilding::write and reads them back with
 * CompactBuilding::read, comparing the copy's grid text, palette, block count, meshes and
 * rewritten bytes with the original's. The fixture registers the block shader program before any
 * building is made, keeps each building in a unique_ptr so references stay valid as more are made,
 * and releases their avatars before the shader service ends. Other tests check that a read copy
 * makes a cluster's cells only when they are asked for, that a uniform cluster stays small, and
 * that damaged files are refused with one message and leave the target unchanged. A last test
 * checks the CRC-32 used as checksum.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "building/BuildingCommand.h"
#include "building/CompactBuilding.h"
#include "building/EditHistory.h"
#include "core/Crc32.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// Buildings written to the compact form and read back, without a GL context.
class CompactBuildingTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
    }
    // Avatars are released and the buildings destroyed before the shader program service ends,
    // since each building points at its program.
    void TearDown() override {
        for (auto& b : buildings) b->releaseAvatars();
        buildings.clear();
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    // Each building lives in a unique_ptr, so the returned reference survives later push_backs;
    // what setup prints is captured to keep test output quiet.
    ObjectBuilt& create() {
        buildings.push_back(std::make_unique<ObjectBuilt>(16));
        ObjectBuilt& b = *buildings.back();
        b.shaderProgram = program;
        CoutCapture quiet;
        EXPECT_TRUE(b.setup());
        return b;
    }

    // An EXPECT rather than an ASSERT, so a failed write still reports its error and returns
    // whatever bytes were made.
    static std::string written(const ObjectBuilt& b) {
        std::string bytes, error;
        EXPECT_TRUE(CompactBuilding::write(b, bytes, error)) << error;
        return bytes;
    }
    // The grid's part of a text save: the cells, their clusters and the grid's parameters.
    static std::string gridText(const ObjectBuilt& b) {
        std::ostringstream out;
        EXPECT_TRUE(b.voxels.save(out));
        return out.str();
    }
    static std::string saved(const ObjectBuilt& b) {
        std::ostringstream out;
        EXPECT_TRUE(b.save(out));
        return out.str();
    }

    ShaderProgramBase* program = nullptr;
    std::vector<std::unique_ptr<ObjectBuilt>> buildings;
};

// Every shape in several orientations and colours, across clusters on both sides of the origin,
// a cluster whose cells were all emptied, and an edited palette.
TEST_F(CompactBuildingTest, ReadsBackEveryCellColourAndTheGridAsWritten) {
    ObjectBuilt& original = create();
    std::mt19937 random(7);
    // Coordinates fall in -20 to 19 on each axis, so on both sides of the origin, with block 0 to
    // 8, orientation 0 to 23 and material 0 to 3.
    for (int n = 0; n < 600; ++n) {
        const int i = int(random() % 40) - 20, j = int(random() % 40) - 20,
                  k = int(random() % 40) - 20;
        original.setVoxelOnly(i, j, k, block(random() % 9), random() % 24, material(random() % 4));
    }
    // A cell set and then cleared, which leaves its cluster with no cells.
    original.setVoxelOnly(40, 40, 40, block(0), 0, material(1));
    original.setVoxelOnly(40, 40, 40, nullptr, 0, nullptr);
    ASSERT_TRUE(original.setPaletteColour(200, Vector4D(0.25f, 0.5f, 0.125f, 1.0f)));

    ObjectBuilt& copy = create();
    const std::string bytes = written(original);
    std::string error;
    CoutCapture log;
    ASSERT_TRUE(CompactBuilding::read(bytes.data(), bytes.size(), copy, error)) << error;
    EXPECT_TRUE(sameText(gridText(copy), gridText(original)));
    EXPECT_EQ(copy.getBlockCount(), original.getBlockCount());
    EXPECT_TRUE(copy.getPalette() == original.getPalette());
    // Writing the copy again must give the same bytes, so the write depends only on what was read.
    EXPECT_EQ(written(copy), bytes);

    // The meshes are made again from the cells: each cluster as the mesh builder makes it.
    for (const auto& [index, cluster] : original.voxels.denseBuffers) {
        (void)cluster;
        std::unique_ptr<Shape> expected = original.rebuildClusterMesh(index);
        Shape3D* made = copy.getAvatar(index);
        Shape3D* own = original.getAvatar(index);
        // A cluster has a mesh in the copy exactly when it has one in the original.
        ASSERT_EQ(made == nullptr, own == nullptr) << "cluster " << index;
        if (made) {
            EXPECT_TRUE(sameOrientedFaces(*made->shape, *own->shape)) << "cluster " << index;
        }
    }
    // Brings the original's meshes up to date without a GL upload before the two text saves are
    // compared.
    original.refreshWithoutUpload();
    EXPECT_TRUE(sameText(saved(copy), saved(original)));
}

// A save keeps each cluster's record until its cells change: every kind of edit after a save
// reaches the next one.
TEST_F(CompactBuildingTest, EveryEditAfterASaveIsInTheNextSave) {
    ObjectBuilt& b = create();
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a block added",
         [&] {
             // An ASSERT inside a lambda returns only from the lambda, so a failed edit is
             // reported but the loop goes on.
             ASSERT_TRUE(b.addBlockLocal(block(2), 1, 0, 0, BuildingVoxel::matricesRotation[3],
                                         static_cast<const MaterialBase*>(material(1))));
         }},
        {"a block removed", [&] { ASSERT_TRUE(b.removeBlockLocal(0, 0, 0)); }},
        {"a cell set", [&] { b.setVoxelOnly(1, 0, 0, block(4), 5, material(2)); }},
        {"a cluster emptied back to no cells",
         [&] {
             // The cell is cleared and the cluster's store then set back to holding no cells.
             b.setVoxelOnly(1, 0, 0, nullptr, 0, nullptr);
             b.restoreClusterStore(originCluster, ObjectBuilt::ClusterStore::withoutCells);
         }},
    };
    // The write before each edit leaves every cluster's record current; the edit must make its
    // cluster's record stale, or the second write would carry the old cells.
    for (const auto& [name, edit] : edits) {
        (void)written(b);
        edit();
        const std::string bytes = written(b);
        // A fresh building for each edit, so no earlier read is mixed in.
        ObjectBuilt& copy = create();
        std::string error;
        CoutCapture log;
        ASSERT_TRUE(CompactBuilding::read(bytes.data(), bytes.size(), copy, error)) << name;
        EXPECT_TRUE(sameText(gridText(copy), gridText(b))) << name;
    }
}

// An opened file makes no cell until one is asked for: the meshes and the next compact save
// come from the clusters' records. A click makes the cells of its cluster alone; a box over part
// of the building, undone, and a text save give back the building the file came from.
TEST_F(CompactBuildingTest, AnOpenedFileMakesTheCellsOfAClusterWhenTheyAreFirstAskedFor) {
    ObjectBuilt& original = create();
    std::mt19937 random(5);
    for (int i = -20; i < 20; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = -20; k < 20; ++k)
                if (random() % 4 != 0)
                    original.setVoxelOnly(i, j, k, block(random() % 9), random() % 24,
                                          material(random() % 4));
    const std::string bytes = written(original);
    ObjectBuilt& copy = create();
    std::string error;
    CoutCapture log;
    ASSERT_TRUE(CompactBuilding::read(bytes.data(), bytes.size(), copy, error)) << error;
    // Counts clusters that hold cells and whose cells have been made from their record.
    auto clustersMade = [&] {
        int made = 0;
        for (const auto& entry : copy.voxels.denseBuffers)
            made += !entry.second->empty && entry.second->cellsMade() ? 1 : 0;
        return made;
    };
    // With 16 cells to a cluster side, x and z from -20 to 19 cross clusters -2 to 1 and y from 0
    // to 5 stays in one: 4 × 1 × 4 = 16.
    ASSERT_EQ(copy.voxels.denseBuffers.size(), 16u);
    EXPECT_EQ(clustersMade(), 0);
    // Writing the copy reuses the records it read, so the bytes match and still no cell is made.
    EXPECT_EQ(written(copy), bytes);
    EXPECT_EQ(clustersMade(), 0);

    const BuildingVoxel* cell = copy.getVoxel(3, 2, 5);
    const BuildingVoxel* own = original.getVoxel(3, 2, 5);
    ASSERT_EQ(cell == nullptr, own == nullptr);
    if (cell) {
        EXPECT_EQ(cell->block, own->block);
        EXPECT_EQ(cell->rotationCode, own->rotationCode);
        EXPECT_EQ(cell->material, own->material);
    }
    // Asking for (3, 2, 5) made the cells of its own cluster only.
    EXPECT_EQ(clustersMade(), 1);
    // The removal may fail only when the cell was empty; either way it stays within the cluster
    // already made.
    ASSERT_TRUE(copy.removeBlockLocal(3, 2, 5) || !cell);
    EXPECT_EQ(clustersMade(), 1);

    {
        EditHistory history(copy);
        ASSERT_TRUE(history.apply(BuildingCommand::fill(-5, 1, -5, 5, 3, 5, 0, 0, 2)));
        ASSERT_TRUE(history.undo());
    }
    // The original loses the same cell; the fill was undone, so the two should agree again.
    original.setVoxelOnly(3, 2, 5, nullptr, 0, nullptr);
    EXPECT_TRUE(sameText(gridText(copy), gridText(original)));
    EXPECT_EQ(copy.getBlockCount(), original.getBlockCount());
    // The grid text saves above need every cluster's cells, so all 16 are made by now.
    EXPECT_EQ(clustersMade(), 16);
    EXPECT_EQ(written(copy), written(original));
}

TEST_F(CompactBuildingTest, AClusterOfOneKindOfCellTakesAFewBytes) {
    ObjectBuilt& box = create();
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            for (int k = 0; k < 64; ++k) box.setVoxelOnly(i, j, k, block(0), 0, material(2));
    // Fixed bytes before the clusters; the bound then allows one more byte and at most ten bytes
    // for each uniform cluster.
    const size_t header = sizeof CompactBuilding::magic + 4 + 29 + 1 + 4;
    // 64 clusters of 4,096 blocks each.
    EXPECT_LE(written(box).size(), header + 1 + 64 * 10);
}

TEST_F(CompactBuildingTest, RefusesADamagedFileWithOneReasonAndKeepsTheBuilding) {
    // The file of the building after setup: one cube in the origin cluster, its cells written
    // as two kinds (the cube, then empty) and two runs.
    ObjectBuilt& one = create();
    const std::string good = written(one);
    // Positions counted back from the end: the last four bytes are the checksum, the five before
    // them the runs, and the kinds start five bytes before the runs.
    const size_t runs = good.size() - 4 - 5, kinds = runs - 5, cube = kinds + 1;
    ASSERT_EQ(good.substr(runs), std::string("\x01\x00\xFF\x1F\x01", 5) + good.substr(runs + 5));

    // The bytes with one changed and the checksum made right again.
    ObjectBuilt& coloured = create();
    ASSERT_TRUE(coloured.setPaletteColour(9, Vector4D(0.5f, 0.5f, 0.5f, 1.0f)));
    const std::string withColours = written(coloured);
    // Drops the checksum, overwrites the bytes at `at`, and appends a new CRC-32 low byte first,
    // so each case is refused by the check it aims at rather than by the checksum; base lets
    // another file than good be patched.
    auto patched = [&good](size_t at, const std::string& with, const std::string* base = nullptr) {
        const std::string& from = base ? *base : good;
        std::string bytes = from.substr(0, from.size() - 4);
        bytes.replace(at, with.size(), with);
        const uint32_t sum = Crc32::of(bytes.data(), bytes.size());
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((sum >> shift) & 0xFF));
        return bytes;
    };
    std::string flipped = good;
    // One bit changed and the checksum left as it was.
    flipped[30] = char(flipped[30] ^ 1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "not a compact building file"},
        {"a text save", "ObjectBuilt\n0\n", "not a compact building file"},
        {"magic only", good.substr(0, 8), "compact building file cut short"},
        {"cut short", good.substr(0, good.size() - 3),
         "compact building file damaged: wrong checksum"},
        {"a changed byte", flipped, "compact building file damaged: wrong checksum"},
        {"a later version", patched(8, std::string("\x02", 1)),
         "compact building file of version 2, this program reads version 1"},
        {"another grid", patched(16, std::string("\x20", 1)),
         "compact building file damaged: grid of size 128 with clusters of 32 is not the "
         "building's (128, 16)"},
        {"no scale", patched(20, std::string(4, '\0')),
         "compact building file damaged: grid scale or flag out of range"},
        {"a colour past 1", patched(42, std::string("\x00\x00\x00\x40", 4), &withColours),
         "compact building file damaged: palette colour 0 out of range"},
        {"an unknown block", patched(cube, "\x0A"),
         "compact building file damaged: unknown block id 9"},
        {"an orientation past 23", patched(cube + 1, "\x18"),
         "compact building file damaged: orientation 24 out of range"},
        {"an unknown material", patched(cube + 2, "\x07"),
         "compact building file damaged: unknown material code 7"},
        {"a run past the cluster", patched(runs + 3, "\x20"),
         "compact building file damaged: runs of cluster 0 damaged"},
        {"a run of a missing kind", patched(runs + 1, "\x02"),
         "compact building file damaged: runs of cluster 0 damaged"},
        {"no kinds", patched(kinds, std::string("\x00", 1)),
         "compact building file damaged: cells of cluster 0 damaged"},
        {"a palette flag past 1", patched(41, "\x02"),
         "compact building file damaged: palette flag out of range"},
        {"a second cluster cut short", patched(42, "\x02"),
         "compact building file damaged: cut short at cluster 1"},
        {"a cluster past the grid", patched(43, "\xFF\xFF\xFF\x7F"),
         "compact building file damaged: cluster 0 damaged"},
    };
    // A building with its setup cube and one more cell; each refused read must leave both, hence a
    // count of 2 and an unchanged text save.
    ObjectBuilt& target = create();
    target.setVoxelOnly(3, 4, 5, block(1), 2, material(3));
    const std::string before = saved(target);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(CompactBuilding::read(c.bytes.data(), c.bytes.size(), target, error))
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_TRUE(saved(target) == before) << c.name;
        EXPECT_EQ(target.getBlockCount(), 2) << c.name;
    }
    // One zero byte after the last cluster, with the checksum made right, so only the
    // trailing-bytes check can refuse it.
    std::string trailing = good.substr(0, good.size() - 4) + '\0';
    const uint32_t sum = Crc32::of(trailing.data(), trailing.size());
    for (int shift = 0; shift < 32; shift += 8) trailing.push_back(char((sum >> shift) & 0xFF));
    std::string error;
    EXPECT_FALSE(CompactBuilding::read(trailing.data(), trailing.size(), target, error));
    EXPECT_EQ(error, "compact building file damaged: bytes after its clusters");
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(Crc32::of("123456789", 9), 0xCBF43926u);
    // Passing an earlier CRC as the third argument continues it, so summing in two parts equals
    // summing the whole string.
    EXPECT_EQ(Crc32::of("123456789abcdefghij", 19),
              Crc32::of("abcdefghij", 10, Crc32::of("123456789", 9)));
}

}  // namespace
