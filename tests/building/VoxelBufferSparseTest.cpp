/*
 * Tests the sparse voxel grid, which maps signed cell coordinates to 16-cell dense clusters held
 * in a map under one integer key. A static helper splits each coordinate into a cluster and a
 * local part by floor division. The key shifts each cluster coordinate by the grid size so
 * negative clusters stay non-negative, and weights i most and k least. getDensity and setDensity
 * report that key through their last argument and keep a one-entry cache of the last cluster
 * reached. CountedVoxel::alive counts live voxels, which shows which voxels the grid frees and
 * which it leaves to the caller.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "support/CoutCapture.h"
#include "voxel/VoxelBufferSparseObject.h"

using namespace velmur;
using velmur::test::CountedVoxel;
using velmur::test::CoutCapture;

namespace {

using Grid = VoxelBufferSparseObject<CountedVoxel>;

// The grid of the built object: 2·128 clusters of 16 cells per axis.
class SparseGridTest : public ::testing::Test {
protected:
    // With size 128 and 16-cell clusters, valid coordinates run from -2048 to 2047 on every axis,
    // as the out-of-range cases confirm.
    void SetUp() override { grid.setSize(128); }

    // Returns the key getDensity reports for a cell, even an empty one; the -7 seed would show if
    // the call never wrote it.
    long long index(long long i, long long j, long long k) {
        long long out = -7;
        (void)grid.getDensity(i, j, k, out);
        return out;
    }

    Grid grid;
};

// Floor division keeps local in [0, clusterSize): for -17 and 16 the cluster is floor(-17/16) = -2
// and local is -17 + 32 = 15, where truncation would give -1 and -1.
TEST(SpreadClusterTest, FloorDivisionKeepsTheLocalCoordinateInRange) {
    struct Case {
        long long value, clusterSize, cluster, local;
    } cases[] = {
        {0, 16, 0, 0},    {15, 16, 0, 15},      {16, 16, 1, 0},      {33, 16, 2, 1},
        {-1, 16, -1, 15}, {-16, 16, -1, 0},     {-17, 16, -2, 15},   {-32, 16, -2, 0},
        {-3, 2, -2, 1},   {-2048, 16, -128, 0}, {2047, 16, 127, 15},
    };
    for (const Case& c : cases) {
        long long cluster = 99, local = 99;
        VoxelBuffer::spreadCluster(c.value, cluster, local, c.clusterSize);
        EXPECT_EQ(cluster, c.cluster) << "case " << c.value << " / " << c.clusterSize;
        EXPECT_EQ(local, c.local) << "case " << c.value << " / " << c.clusterSize;
    }
}

TEST_F(SparseGridTest, ClusterIndexPutsIOutermostAndShiftsNegativeClusters) {
    // 256 clusters per axis, so k weighs 1, j 256 and i 65536, each cluster coordinate shifted by
    // 128; cell (0,0,0) sits in shifted cluster (128,128,128).
    const long long origin = 128 + 256 * 128 + 65536 * 128;
    struct Case {
        const char* name;
        long long i, j, k, index;
    } cases[] = {
        {"origin", 0, 0, 0, origin},
        {"same cluster", 15, 15, 15, origin},
        {"minus one", -1, -1, -1, 127 + 256 * 127 + 65536 * 127},
        {"next k cluster", 0, 0, 16, origin + 1},
        {"next j cluster", 0, 16, 0, origin + 256},
        {"next i cluster", 16, 0, 0, origin + 65536},
        {"two clusters down in i", -17, 0, 0, origin - 2 * 65536},
        {"lowest corner", -2048, -2048, -2048, 0},
        {"highest corner", 2047, 2047, 2047, 8LL * 128 * 128 * 128 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index(c.i, c.j, c.k), c.index) << "case " << c.name;
    }
    // A key computed for a missing cluster must not insert an empty one into the map.
    EXPECT_TRUE(grid.denseBuffers.empty()) << "reading creates no cluster";
}

TEST_F(SparseGridTest, CellsLandAtTheirLocalCoordinates) {
    struct Case {
        long long i, j, k;
        int li, lj, lk;
    } cases[] = {{0, 0, 0, 0, 0, 0},
                 {-1, -1, -1, 15, 15, 15},
                 {17, -16, 5, 1, 0, 5},
                 {-2048, 2047, -33, 0, 15, 15}};
    int value = 0;
    for (const Case& c : cases) {
        // Values run 1..4, so after the loop value also counts the voxels stored.
        auto* v = new CountedVoxel(++value);
        long long key = -1;
        grid.setDensity(v, c.i, c.j, c.k, key);
        ASSERT_EQ(grid.denseBuffers.count(key), 1u) << "case " << value;
        const VoxelBufferDenseObject<CountedVoxel>* cluster = grid.denseBuffers[key];
        EXPECT_EQ(cluster->size, 16) << "case " << value;
        EXPECT_EQ(cluster->getDensityLocal(c.li, c.lj, c.lk), v) << "case " << value;
        long long again = -1;
        EXPECT_EQ(grid.getDensity(c.i, c.j, c.k, again), v) << "case " << value;
        EXPECT_EQ(again, key) << "case " << value;
    }
    // All four voxels are still held by the grid and are freed with the fixture's grid.
    EXPECT_EQ(CountedVoxel::alive, value);
}

// Axes are checked i, then j, then k, and only the first failing one is printed; both calls reset
// the key to 0 and create no cluster.
TEST_F(SparseGridTest, OutOfRangeCellsPrintTheFirstFailingAxis) {
    struct Case {
        const char* name;
        long long i, j, k;
        const char* message;
    } cases[] = {
        {"i too high", 2048, 0, 0, "[Error voxel sparse exceeded from i]"},
        {"i too low", -2049, 0, 0, "[Error voxel sparse exceeded from i]"},
        {"j with a good i", -2048, 2048, 0, "[Error voxel sparse exceeded from j]"},
        {"k too low", 0, 0, -2049, "[Error voxel sparse exceeded from k]"},
        {"i wins over j and k", 5000, 5000, 5000, "[Error voxel sparse exceeded from i]"},
    };
    for (const Case& c : cases) {
        // A stack voxel is acceptable here because the refused setDensity never stores it, so the
        // grid never frees it.
        CountedVoxel v;
        long long key = 42;
        {
            CoutCapture cap;
            EXPECT_EQ(grid.getDensity(c.i, c.j, c.k, key), nullptr) << "case " << c.name;
            EXPECT_EQ(cap.lines(), std::vector<std::string>{c.message}) << "case " << c.name;
        }
        EXPECT_EQ(key, 0) << "case " << c.name;
        key = 42;
        {
            CoutCapture cap;
            grid.setDensity(&v, c.i, c.j, c.k, key);
            EXPECT_EQ(cap.lines(), std::vector<std::string>{c.message}) << "case " << c.name;
        }
        EXPECT_EQ(key, 0) << "case " << c.name;
        EXPECT_TRUE(grid.denseBuffers.empty()) << "case " << c.name;
    }
}

TEST_F(SparseGridTest, StoringNullCreatesTheClusterAndErasesWithoutDestroying) {
    long long key = 0;
    // Even a null store builds the whole cluster, 16³ = 4096 slots, marked not empty.
    grid.setDensity(nullptr, 100, 0, 0, key);
    ASSERT_EQ(grid.denseBuffers.size(), 1u);
    EXPECT_FALSE(grid.denseBuffers[key]->empty);
    EXPECT_EQ(grid.denseBuffers[key]->data.size(), 4096u);

    CountedVoxel* v = new CountedVoxel(1);
    grid.setDensity(v, 100, 0, 0, key);
    // Clearing only drops the pointer; the voxel stays alive until the caller deletes it below.
    grid.setDensity(nullptr, 100, 0, 0, key);
    EXPECT_EQ(grid.getDensity(100, 0, 0, key), nullptr);
    EXPECT_EQ(CountedVoxel::alive, 1) << "clearing a cell leaves its voxel to the caller";
    EXPECT_EQ(grid.denseBuffers.size(), 1u) << "clusters stay once made";
    delete v;
}

// The one-entry cache must follow every insertion and never serve a stale cluster.
TEST_F(SparseGridTest, CacheFollowsInsertionsLookupsAndLoads) {
    auto* a = new CountedVoxel(1);
    auto* b = new CountedVoxel(2);
    long long keyA = 0, keyB = 0, key = 0;
    grid.setDensity(a, 0, 0, 0, keyA);
    // Each insertion points the cache at the cluster just written.
    EXPECT_EQ(grid.lastClusterIndex, keyA);
    EXPECT_EQ(grid.lastDenseBuffer, grid.denseBuffers[keyA]);
    grid.setDensity(b, -1, 0, 0, keyB);
    EXPECT_EQ(grid.lastClusterIndex, keyB);
    EXPECT_EQ(grid.lastDenseBuffer, grid.denseBuffers[keyB]);

    // (1,2,3) lies in the existing cluster of keyA, so the lookup moves the cache there although
    // the cell itself is empty.
    EXPECT_EQ(grid.getDensity(1, 2, 3, key), nullptr);
    EXPECT_EQ(grid.lastClusterIndex, keyA) << "a lookup of an existing cluster is cached";
    EXPECT_EQ(grid.getDensity(0, 0, 0, key), a);
    EXPECT_EQ(grid.getDensity(-1, 0, 0, key), b);

    // j = 500 lands in cluster 31, which has no buffer, so the cache keeps the last cluster it
    // found.
    EXPECT_EQ(grid.getDensity(0, 500, 0, key), nullptr);
    EXPECT_EQ(grid.getDenseBuffer(key), nullptr);
    EXPECT_EQ(grid.lastClusterIndex, keyB) << "a miss leaves the cache alone";
    EXPECT_EQ(grid.lastDenseBuffer, grid.denseBuffers[keyB]);

    // The cell is cleared before b is deleted so the grid holds no dangling pointer.
    grid.setDensity(nullptr, -1, 0, 0, key);
    delete b;
    EXPECT_EQ(grid.getDensity(-1, 0, 0, key), nullptr) << "an erased cell reads empty";
    EXPECT_EQ(grid.getDensity(0, 0, 0, key), a);

    // A load replaces every cluster: the cached one must not survive it.
    std::stringstream file;
    {
        Grid other;
        other.setSize(128);
        long long k = 0;
        other.setDensity(new CountedVoxel(7), 0, 0, 0, k);
        ASSERT_TRUE(other.save(file));
    }
    std::string word;
    // save writes the class name first and load expects the stream already past it, so the word is
    // read here.
    file >> word;
    ASSERT_TRUE(grid.load(file));
    // Loading drops the cache along with the old clusters.
    EXPECT_EQ(grid.lastDenseBuffer, nullptr);
    const CountedVoxel* loaded = grid.getDensity(0, 0, 0, key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->value, 7);
    // The read of (0,0,0) sets key to keyA and refills the cache with the loaded cluster.
    EXPECT_EQ(grid.lastDenseBuffer, grid.denseBuffers[keyA]);
    // a went with the old clusters and b was deleted above; the voxel saved by other went with
    // other's destructor, leaving only the loaded one.
    EXPECT_EQ(CountedVoxel::alive, 1) << "the load destroyed the previous voxels";
}

TEST_F(SparseGridTest, DestructionFreesEveryClusterAndVoxel) {
    {
        Grid other;
        other.setSize(128);
        long long key = 0;
        // i runs from -140 to 133, j from 0 to 39 and k from -39 to 0, so the voxels spread over
        // many clusters, negative ones included.
        for (int n = 0; n < 40; ++n) other.setDensity(new CountedVoxel(n), n * 7 - 140, n, -n, key);
        EXPECT_EQ(CountedVoxel::alive, 40);
    }
    EXPECT_EQ(CountedVoxel::alive, 0);
}

TEST(SparseGridSizeTest, ClustersTakeTheClusterSize) {
    Grid grid;
    grid.setSize(2);
    grid.clusterSize = 4;
    grid.clusterSizeSquare = 16;
    CountedVoxel v;
    long long key = 0;
    // -5, 7 and 3 split into clusters -2, 1, 0, each at local 3, with size 2 and cluster size 4
    // allowing -8..7.
    grid.setDensity(&v, -5, 7, 3, key);
    // clusters (-2, 1, 0): key (0 + 2) + 4·(1 + 2) + 16·(-2 + 2)
    EXPECT_EQ(key, 14);
    ASSERT_EQ(grid.denseBuffers.size(), 1u);
    EXPECT_EQ(grid.denseBuffers[key]->size, 4);
    EXPECT_EQ(grid.denseBuffers[key]->getDensityLocal(3, 3, 3), &v);
    CoutCapture cap;
    // 8 is one past the highest i of 7.
    EXPECT_EQ(grid.getDensity(8, 0, 0, key), nullptr);
    EXPECT_EQ(cap.str(), "[Error voxel sparse exceeded from i]\n");
    // Cleared so the grid never frees the stack voxel at destruction.
    grid.setDensity(nullptr, -5, 7, 3, key);
}

TEST(SparseGridDumpTest, EachClusterIsHeadedByItsICoordinate) {
    Grid grid;
    grid.setSize(1);
    grid.clusterSize = 1;
    long long key = 0;
    // With cluster size 1, every cell is its own cluster.
    grid.setDensity(new CountedVoxel(3), -1, 0, 0, key);
    grid.setDensity(new CountedVoxel(4), 0, -1, 0, key);
    CoutCapture cap;
    grid.dump();
    // Each cluster prints its i cluster coordinate twice, once shifted by the size (0 for -1) and
    // once as is, straight before the cluster's own dump; the lower i comes first.
    EXPECT_EQ(cap.str(),
              "VoxelBuffer size: 1 / lod: 0 / scale: 1\n"
              "i: 0 i: -1VoxelBuffer size: 1 / lod: 0 / scale: 1\nV3 \n\n"
              "i: 1 i: 0VoxelBuffer size: 1 / lod: 0 / scale: 1\nV4 \n\n");
}

}  // namespace
