/*
 * Tests the text record of the sparse BuildingVoxel grid and of the dense clusters inside it. A
 * record is the class word followed by a header: size, scale, an empty flag of 0 or 1, and four
 * start components. A grid then adds its cluster size, a cluster count, and each cluster as a key
 * followed by a dense record. A dense record with empty flag 0 lists its cells with k fastest,
 * each as No or as a BuildingVoxel line with block id, material code and rotation code. Golden
 * texts pin the layout, and load must read them back so that save reproduces them. Failure cases
 * compare the lines printed to cout and check the grid is still usable afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "support/CoutCapture.h"
#include "voxel/VoxelBufferSparseObject.h"

using namespace velmur;
using velmur::test::CoutCapture;

namespace {

using Sparse = VoxelBufferSparseObject<BuildingVoxel>;
using Dense = VoxelBufferDenseObject<BuildingVoxel>;

// Joins the values, each ending in a newline, which is the form save writes.
std::string lines(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values) text += v + "\n";
    return text;
}

// Gives count copies of line, each ending in a newline; a count of 0 or less gives an empty
// string.
std::string repeat(const std::string& line, int count) {
    std::string text;
    for (int n = 0; n < count; ++n) text += line + "\n";
    return text;
}

// Reads the class line as the owner of a grid does, then the record.
template <class Buffer>
bool loadRecord(Buffer& buffer, const std::string& text) {
    std::istringstream in(text);
    // The class word is read here because load starts after it. A wrong word returns false without
    // calling load.
    std::string word;
    in >> word;
    return word == "VoxelBuffer" && buffer.load(in);
}

// Half-size 1 and clusters of 2 cells: clusters (-1 or 0)³, cells -2 … 1 per axis.
const std::string smallGrid = lines({
    "VoxelBuffer",
    "1",
    "0.5",
    "1",
    "1",
    "2",
    "3",
    "1",
    "2",
    "2",
    // cluster (-1, 0, -1)
    "2",
    "VoxelBuffer",
    "2",
    "1",
    "0",
    "0",
    "0",
    "0",
    "0",
    "No",
    "No",
    "No",
    "No",
    "No",
    "No",
    "BuildingVoxel",
    "8",
    "3",
    "23",
    "No",
    // cluster (0, 0, 0), cells in file order (i, j, k) = (0,0,0) (0,0,1) … (1,1,1)
    "7",
    "VoxelBuffer",
    "2",
    "1",
    "0",
    "0",
    "0",
    "0",
    "0",
    "BuildingVoxel",
    "2",
    "1",
    "5",
    "BuildingVoxel",
    "0",
    "0",
    "0",
    "No",
    "No",
    "BuildingVoxel",
    "1",
    "2",
    "17",
    "No",
    "No",
    "No",
});

class VoxelFileTest : public velmur::test::BuildingFixture {
protected:
    // Builds the grid that smallGrid records. A cluster key takes the cluster coordinates shifted
    // by the half-size, in base 2·size with x lowest. Cluster (-1, 0, -1) becomes (0, 1, 0),
    // giving key 0 + 1·2 + 0·4 = 2, and cluster (0, 0, 0) gives 1 + 2 + 4 = 7. clusterSize and
    // clusterSizeSquare are both set by hand.
    static void makeSmallGrid(Sparse& grid) {
        grid.setSize(1);
        grid.clusterSize = 2;
        grid.clusterSizeSquare = 4;
        grid.scale = 0.5f;
        grid.setStart(Vector4D(1, 2, 3, 1));
        long long key = 0;
        // Cell (-1, 1, -2) lies at local (1, 1, 0) of cluster (-1, 0, -1). That is seventh in
        // k-fastest file order, so it is the only voxel line among that cluster's eight cells.
        grid.setDensity(voxel(8, 3, 23), -1, 1, -2, key);
        grid.setDensity(voxel(2, 1, 5), 0, 0, 0, key);
        grid.setDensity(voxel(0, 0, 0), 0, 0, 1, key);
        grid.setDensity(voxel(1, 2, 17), 1, 0, 0, key);
    }

    static void expectVoxel(Sparse& grid, long long i, long long j, long long k, unsigned int id,
                            unsigned int code, unsigned int rotation) {
        long long key = 0;
        const BuildingVoxel* v = grid.getDensity(i, j, k, key);
        ASSERT_NE(v, nullptr) << "cell " << i << " " << j << " " << k;
        EXPECT_EQ(v->block, block(id)) << "cell " << i << " " << j << " " << k;
        EXPECT_EQ(v->material, material(code)) << "cell " << i << " " << j << " " << k;
        EXPECT_EQ(v->rotationCode, rotation) << "cell " << i << " " << j << " " << k;
    }
};

TEST_F(VoxelFileTest, SmallGridMatchesTheGoldenTextAndReadsBack) {
    Sparse grid;
    makeSmallGrid(grid);
    std::ostringstream out;
    ASSERT_TRUE(grid.save(out));
    EXPECT_EQ(out.str(), smallGrid);

    Sparse loaded;
    // lod is set beforehand to show that load resets it: the text carries no lod, and the loaded
    // grid reads 0.
    loaded.lod = 3;
    ASSERT_TRUE(loadRecord(loaded, smallGrid));
    // sizeSquare is 1 = 1², derived from the size that was read.
    EXPECT_EQ(loaded.size, 1);
    EXPECT_EQ(loaded.sizeSquare, 1);
    EXPECT_EQ(loaded.lod, 0);
    EXPECT_FLOAT_EQ(loaded.scale, 0.5f);
    EXPECT_EQ(loaded.getStart(), Vector4D(1, 2, 3, 1));
    EXPECT_EQ(loaded.clusterSize, 2);
    EXPECT_EQ(loaded.clusterSizeSquare, 4);
    ASSERT_EQ(loaded.denseBuffers.size(), 2u);
    // The keys come out as 2 then 7, the same order the clusters appear in the saved text.
    EXPECT_EQ(loaded.denseBuffers.begin()->first, 2);
    EXPECT_EQ(loaded.denseBuffers.rbegin()->first, 7);
    expectVoxel(loaded, -1, 1, -2, 8, 3, 23);
    expectVoxel(loaded, 0, 0, 0, 2, 1, 5);
    expectVoxel(loaded, 0, 0, 1, 0, 0, 0);
    expectVoxel(loaded, 1, 0, 0, 1, 2, 17);
    long long key = 0;
    // Cell (1, 1, 1) sits in the loaded cluster 7, but its line was No.
    EXPECT_EQ(loaded.getDensity(1, 1, 1, key), nullptr);

    std::ostringstream again;
    ASSERT_TRUE(loaded.save(again));
    // Saving the loaded grid must reproduce the golden text exactly.
    EXPECT_EQ(again.str(), smallGrid);
}

// The layout of the building's own grid right after its first block is placed.
TEST_F(VoxelFileTest, BuildingGridWithOneCubeSavesOneFullCluster) {
    Sparse grid;
    grid.setSize(128);
    long long key = 0;
    grid.setDensity(voxel(0, 0, 0), 0, 0, 0, key);
    std::ostringstream out;
    ASSERT_TRUE(grid.save(out));
    // Half-size 128 with the default cluster size 16 puts cluster (0, 0, 0) at (128, 128, 128) in
    // base 256, so its key is 128 + 128·256 + 128·65536 = 8421504. Its 16³ = 4096 cells are the
    // one voxel followed by 4095 No lines.
    const std::string expected =
        lines({"VoxelBuffer", "128",           "1",           "1",  "0", "0", "0", "0", "16",
               "1",           "8421504",       "VoxelBuffer", "16", "1", "0", "0", "0", "0",
               "0",           "BuildingVoxel", "0",           "0",  "0"}) +
        repeat("No", 4095);
    EXPECT_EQ(out.str(), expected);

    Sparse loaded;
    ASSERT_TRUE(loadRecord(loaded, expected));
    ASSERT_EQ(loaded.denseBuffers.size(), 1u);
    EXPECT_EQ(loaded.denseBuffers.begin()->first, 8421504);
    expectVoxel(loaded, 0, 0, 0, 0, 0, 0);
}

TEST_F(VoxelFileTest, EmptyRecordsRoundTrip) {
    // A dense record with empty flag 1 has no cell lines after its header.
    const std::string denseText = lines({"VoxelBuffer", "16", "1", "1", "0", "0", "0", "0"});
    Dense dense;
    ASSERT_TRUE(loadRecord(dense, denseText));
    std::ostringstream denseOut;
    ASSERT_TRUE(dense.save(denseOut));
    EXPECT_EQ(denseOut.str(), denseText);

    // The grid's own empty flag is only carried along.
    const std::string sparseText =
        lines({"VoxelBuffer", "128", "2.5", "0", "-1", "0", "4", "0", "16", "0"});
    Sparse sparse;
    ASSERT_TRUE(loadRecord(sparse, sparseText));
    std::ostringstream sparseOut;
    ASSERT_TRUE(sparse.save(sparseOut));
    EXPECT_EQ(sparseOut.str(), sparseText);
}

// A record that claims cells without size, or a cluster stored without cells, still yields a
// buffer that can be read and written without touching missing storage.
TEST_F(VoxelFileTest, RecordsWithoutCellsGiveUsableBuffers) {
    Dense dense;
    // Size 0 with empty flag 0 promises cells, but there are none to read. The loaded buffer
    // reports empty, and reads return null.
    ASSERT_TRUE(loadRecord(dense, lines({"VoxelBuffer", "0", "1", "0", "0", "0", "0", "0"})));
    EXPECT_TRUE(dense.empty);
    EXPECT_EQ(dense.getDensityLocal(0, 0, 0), nullptr);

    Sparse grid;
    ASSERT_TRUE(loadRecord(grid, lines({"VoxelBuffer", "1", "1", "1", "0", "0", "0", "0", "2", "1",
                                        "7", "VoxelBuffer", "2", "1", "1", "0", "0", "0", "0"})));
    ASSERT_EQ(grid.denseBuffers.size(), 1u);
    EXPECT_TRUE(grid.denseBuffers[7]->empty);
    long long key = 0;
    EXPECT_EQ(grid.getDensity(1, 1, 1, key), nullptr);
    // Writing into that cluster reports key 7 through the key argument, and the value reads back.
    grid.setDensity(voxel(3, 1, 2), 1, 1, 1, key);
    EXPECT_EQ(key, 7);
    expectVoxel(grid, 1, 1, 1, 3, 1, 2);
}

TEST_F(VoxelFileTest, RepeatedClusterIndexReplacesTheEarlierCluster) {
    const std::string cluster = lines({"7", "VoxelBuffer", "2", "1", "0", "0", "0", "0", "0"});
    const std::string first = cluster + lines({"BuildingVoxel", "5", "0", "0"}) + repeat("No", 7);
    // Both records use key 7. The first sets cell (0, 0, 0), while the second sets only (1, 1, 1),
    // the last cell in file order.
    const std::string second = cluster + repeat("No", 7) + lines({"BuildingVoxel", "6", "1", "1"});
    Sparse grid;
    ASSERT_TRUE(loadRecord(
        grid,
        lines({"VoxelBuffer", "1", "1", "1", "0", "0", "0", "0", "2", "2"}) + first + second));
    ASSERT_EQ(grid.denseBuffers.size(), 1u);
    long long key = 0;
    // Null here shows that the second record replaced the first cluster rather than merging into
    // it.
    EXPECT_EQ(grid.getDensity(0, 0, 0, key), nullptr);
    expectVoxel(grid, 1, 1, 1, 6, 1, 1);
}

TEST_F(VoxelFileTest, SavingAVoxelWithoutMaterialFails) {
    Sparse grid;
    grid.setSize(1);
    grid.clusterSize = 1;
    long long key = 0;
    // block(0)->createVoxel() gives a voxel that save refuses, printing the error and returning
    // false.
    grid.setDensity(block(0)->createVoxel(), 0, 0, 0, key);
    std::ostringstream out;
    CoutCapture cap;
    EXPECT_FALSE(grid.save(out));
    EXPECT_EQ(cap.lines(), std::vector<std::string>{
                               "[ERROR] BuildingVoxel saving failed, block or material missing"});
}

// Describes one load failure: the text given to load after the class word, and the lines it must
// print, in order.
struct LoadFailure {
    const char* name;
    std::string text;  // after the class line
    std::vector<std::string> messages;
};

// Header of a sparse grid of half-size 1 with clusters of 2 cells; cluster keys run 0 … 7.
const std::string sparseHead = lines({"1", "1", "1", "0", "0", "0", "0", "2"});
// This is the header of a cluster record with 2 cells per axis, scale 1 and empty flag 0, so eight
// cell lines must follow.
const std::string clusterHead = lines({"VoxelBuffer", "2", "1", "0", "0", "0", "0", "0"});

TEST_F(VoxelFileTest, SparseLoadFailuresReportTheirCause) {
    // Seven No lines put the voxel that follows in the last cell, (1, 1, 1).
    const std::string no7 = repeat("No", 7);
    // Header failures share one message, while range checks print the value read: size -4 or 5000,
    // scale 0 or below, cluster size 0, -16 or 4096, and cluster keys outside 0 … 7. A count past
    // 32 bits is unreadable, but 2147483647 reads and fails only when the first cluster is
    // missing. The short-cells case stops after (0,0,0), (0,0,1) and (0,1,0), so the cell it names
    // is 0 1 1.
    const LoadFailure cases[] = {
        {"empty text", "", {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"truncated header",
         "128\n1\n1\n0\n0\n",
         {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"size not a number",
         "big 1 1 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"empty flag not 0 or 1",
         "128 1 2 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"negative size",
         "-4 1 1 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, size out of range: -4"}},
        {"huge size",
         "5000 1 1 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, size out of range: 5000"}},
        {"zero scale",
         "128 0 1 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, scale out of range: 0"}},
        {"negative scale",
         "128 -2 1 0 0 0 0 16 0",
         {"[ERROR] VoxelBuffer loading failed, scale out of range: -2"}},
        {"cluster size missing",
         "128 1 1 0 0 0 0",
         {"[ERROR] sparse VoxelBuffer loading failed, cluster size unreadable"}},
        {"zero cluster size",
         "128 1 1 0 0 0 0 0 0",
         {"[ERROR] sparse VoxelBuffer loading failed, cluster size out of range: 0"}},
        {"negative cluster size",
         "128 1 1 0 0 0 0 -16 0",
         {"[ERROR] sparse VoxelBuffer loading failed, cluster size out of range: -16"}},
        {"huge cluster size",
         "128 1 1 0 0 0 0 4096 0",
         {"[ERROR] sparse VoxelBuffer loading failed, cluster size out of range: 4096"}},
        {"count missing",
         sparseHead,
         {"[ERROR] sparse VoxelBuffer loading failed, cluster count unreadable"}},
        {"count beyond 32 bits",
         sparseHead + "99999999999\n",
         {"[ERROR] sparse VoxelBuffer loading failed, cluster count unreadable"}},
        {"huge count, no cluster",
         sparseHead + "2147483647\n",
         {"[ERROR] sparse VoxelBuffer loading failed, stream ended at cluster: 0"}},
        {"cluster class missing",
         sparseHead + "1\n7\n",
         {"[ERROR] sparse VoxelBuffer loading failed, stream ended at cluster: 0"}},
        {"cluster of another class",
         sparseHead + "1\n7\nVoxelBuf\n",
         {"[ERROR] loading of dense buffer in sparse buffer is wrong class",
          "[Information] expected class name: VoxelBuffer",
          "[Information] actual class name: VoxelBuf"}},
        {"negative cluster index",
         sparseHead + "1\n-1\n" + clusterHead + repeat("No", 8),
         {"[ERROR] sparse VoxelBuffer loading failed, cluster index out of range: -1"}},
        {"cluster index past the grid",
         sparseHead + "1\n8\n" + clusterHead + repeat("No", 8),
         {"[ERROR] sparse VoxelBuffer loading failed, cluster index out of range: 8"}},
        {"cluster of another size",
         sparseHead + "1\n7\n" + lines({"VoxelBuffer", "1", "1", "0", "0", "0", "0", "0", "No"}),
         {"[ERROR] sparse VoxelBuffer loading failed, cluster size is not consistent: 1"}},
        {"cluster with a bad header",
         sparseHead + "1\n7\nVoxelBuffer\n2\n0\n",
         {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"cell of another class",
         sparseHead + "1\n7\n" + clusterHead + "No\nBuildingBlock\n",
         {"[ERROR] class for Voxel loading is not consistent! BuildingBlock"}},
        {"cells cut short",
         sparseHead + "1\n7\n" + clusterHead + "No\nNo\nNo\n",
         {"[ERROR] VoxelBuffer loading failed, stream ended at cell: 0 1 1"}},
        {"voxel cut short",
         sparseHead + "1\n7\n" + clusterHead + "BuildingVoxel\n2\n1\n",
         {"[ERROR] BuildingVoxel loading failed, stream unreadable"}},
        {"voxel of an unknown block",
         sparseHead + "1\n7\n" + clusterHead + no7 + "BuildingVoxel\n9\n0\n0\n",
         {"[ERROR] BuildingVoxel loading failed, unknown block id: 9"}},
        {"voxel rotation past the table",
         sparseHead + "1\n7\n" + clusterHead + no7 + "BuildingVoxel\n0\n0\n24\n",
         {"[ERROR] BuildingVoxel loading failed, rotation code out of range: 24"}},
        {"second cluster fails",
         sparseHead + "2\n7\n" + clusterHead + repeat("No", 8) + "0\n" + clusterHead + "Yes\n",
         {"[ERROR] class for Voxel loading is not consistent! Yes"}},
    };
    for (const LoadFailure& c : cases) {
        Sparse grid;
        std::istringstream in(c.text);
        CoutCapture cap;
        EXPECT_FALSE(grid.load(in)) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.messages) << "case " << c.name;
        // whatever was read, the grid stays consistent and usable
        long long key = 0;
        // Cells -2 and 1 are the two ends of the axis range for sparseHead's grid.
        for (long long cell : {-2LL, 1LL}) {
            BuildingVoxel* v = voxel(0, 0, 0);
            grid.setDensity(v, cell, cell, cell, key);
            EXPECT_EQ(grid.getDensity(cell, cell, cell, key), v) << "case " << c.name;
        }
    }
}

TEST_F(VoxelFileTest, FailedLoadKeepsTheClustersReadBeforeAndNoneAfter) {
    Sparse grid;
    // Three clusters are promised. Cluster 7 loads whole, cluster 0 breaks on a cut-short voxel in
    // its second cell, and the third is never reached.
    std::istringstream in(sparseHead + "3\n7\n" + clusterHead + "BuildingVoxel\n4\n2\n9\n" +
                          repeat("No", 7) + "0\n" + clusterHead + "No\nBuildingVoxel\n1\n");
    CoutCapture cap;
    ASSERT_FALSE(grid.load(in));
    // Only cluster 7 stays; the half-read cluster 0 is not added.
    ASSERT_EQ(grid.denseBuffers.size(), 1u);
    expectVoxel(grid, 0, 0, 0, 4, 2, 9);
}

TEST_F(VoxelFileTest, DenseLoadFailuresReportTheirCause) {
    // This dense header has size 2, scale 1, empty flag 0 and start 0 0 0 0, so eight cell lines
    // must follow.
    const std::string head2 = lines({"2", "1", "0", "0", "0", "0", "0"});
    // Size 200 would mean 200³ = 8000000 cells and is refused. The lower-case no fails because
    // class words are compared exactly, so only No marks an empty cell.
    const LoadFailure cases[] = {
        {"truncated header", "2 1 0 0", {"[ERROR] VoxelBuffer loading failed, header unreadable"}},
        {"negative size",
         "-1 1 0 0 0 0 0",
         {"[ERROR] VoxelBuffer loading failed, size out of range: -1"}},
        {"too many cells",
         "200 1 0 0 0 0 0",
         {"[ERROR] VoxelBuffer loading failed, too many cells for size: 200"}},
        {"no cells", head2, {"[ERROR] VoxelBuffer loading failed, stream ended at cell: 0 0 0"}},
        {"last cell missing",
         head2 + repeat("No", 7),
         {"[ERROR] VoxelBuffer loading failed, stream ended at cell: 1 1 1"}},
        {"lower-case class",
         head2 + "no\n",
         {"[ERROR] class for Voxel loading is not consistent! no"}},
        {"voxel id not a number",
         head2 + "BuildingVoxel\nzero\n0\n0\n",
         {"[ERROR] BuildingVoxel loading failed, stream unreadable"}},
    };
    for (const LoadFailure& c : cases) {
        Dense dense;
        std::istringstream in(c.text);
        CoutCapture cap;
        EXPECT_FALSE(dense.load(in)) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.messages) << "case " << c.name;
    }
}

}  // namespace
