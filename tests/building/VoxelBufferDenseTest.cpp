/*
 * Exercises the dense voxel buffer with CountedVoxel cells, whose global alive count shows which
 * voxels the buffer has destroyed. Storage is a flat vector of cell pointers with i fastest, sized
 * by setSize and nulled by fill. Reads by index, by position and by neighbour all go into that
 * vector, and save, load and dump walk it. makeCellsLater hands the vector to a callback that runs
 * on the first access rather than filling it at once, and the buffer stops counting as empty while
 * the callback waits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BuildingTestSupport.h"
#include "support/CoutCapture.h"
#include "voxel/VoxelBufferDenseObject.h"

using namespace velmur;
using velmur::test::CountedVoxel;
using velmur::test::CoutCapture;

namespace {

using Dense = VoxelBufferDenseObject<CountedVoxel>;

// A default buffer has no storage yet: size is 16 and sizeSquare is 16² = 256. Every read, const
// or not, returns null instead of indexing.
TEST(DenseBufferTest, WithoutStorageEveryReadIsNull) {
    Dense dense;
    EXPECT_TRUE(dense.empty);
    EXPECT_EQ(dense.size, 16);
    EXPECT_EQ(dense.sizeSquare, 256);
    EXPECT_STREQ(dense.getInstanceClassName(), "VoxelBuffer");
    const Dense& constant = dense;
    EXPECT_EQ(dense.getDensityLocal(1, 2, 3), nullptr);
    EXPECT_EQ(constant.getDensityLocal(1, 2, 3), nullptr);
    EXPECT_EQ(dense.getDensityLocal(Vector4D(1, 2, 3, 1)), nullptr);
    EXPECT_EQ(constant.getDensityLocal(Vector4D(1, 2, 3, 1)), nullptr);
    EXPECT_EQ(dense.getDensityNeighborLocal(1, 2, 3), nullptr);
    CoutCapture cap;
    dense.dump();
    EXPECT_EQ(cap.str(), "VoxelBuffer size: 16 / lod: 0 / scale: 1\nno Data\n");
}

TEST(DenseBufferTest, CellsAreStoredIFastest) {
    Dense dense;
    dense.setSize(3);
    dense.fill();
    ASSERT_FALSE(dense.empty);
    ASSERT_EQ(dense.data.size(), 27u);
    CountedVoxel a(1), b(2), c(3);
    dense.setDensityLocal(&a, 1, 0, 0);
    dense.setDensityLocal(&b, 0, 1, 0);
    dense.setDensityLocal(&c, 0, 0, 1);
    // The index is i + j·size + k·sizeSquare, so with size 3 the cell (1,0,0) is 1, (0,1,0) is 3
    // and (0,0,1) is 9.
    EXPECT_EQ(dense.data[1], &a);
    EXPECT_EQ(dense.data[3], &b);
    EXPECT_EQ(dense.data[9], &c);
    EXPECT_EQ(dense.getDensityLocal(0, 0, 1), &c);
    // fill nulls the cells but leaves the voxels to whoever owns them now
    dense.fill();
    EXPECT_EQ(dense.getDensityLocal(1, 0, 0), nullptr);
    EXPECT_EQ(CountedVoxel::alive, 3);
}

TEST(DenseBufferTest, NeighbourLookupIsBoundsTested) {
    Dense dense;
    dense.setSize(4);
    dense.fill();
    auto* edge = new CountedVoxel();
    dense.setDensityLocal(edge, 3, 0, 3);
    struct Case {
        int i, j, k;
        bool found;
    } cases[] = {{3, 0, 3, true},  {-1, 0, 0, false}, {4, 0, 0, false},  {0, 4, 0, false},
                 {0, 0, 4, false}, {0, -1, 0, false}, {0, 0, -1, false}, {0, 0, 0, false}};
    // Indices of -1 or 4 on any axis give null instead of a read outside the 64 cells. The cell
    // (0,0,0) is in range but was never set.
    for (const Case& c : cases)
        EXPECT_EQ(dense.getDensityNeighborLocal(c.i, c.j, c.k), c.found ? edge : nullptr)
            << "case " << c.i << " " << c.j << " " << c.k;
}

TEST(DenseBufferTest, PositionsAreTruncatedCellUnitsOfScale) {
    Dense dense;
    dense.setSize(4);
    dense.scale = 0.5f;
    dense.setStart(Vector4D(100, 100, 100, 1));  // not subtracted
    dense.fill();
    auto* v = new CountedVoxel();
    dense.setDensityLocal(v, Vector4D(1.2f, 0.3f, 0.99f, 1));
    // Positions are divided by scale and truncated: (1.2, 0.3, 0.99) / 0.5 = (2.4, 0.6, 1.98)
    // gives cell (2, 0, 1).
    EXPECT_EQ(dense.getDensityLocal(2, 0, 1), v);
    const Dense& constant = dense;
    EXPECT_EQ(constant.getDensityLocal(Vector4D(1.4f, 0.0f, 0.5f, 1)), v);
    // Here -0.4 / 0.5 = -0.8 truncates to 0, where flooring would give -1. The fourth component
    // plays no part in the lookup.
    EXPECT_EQ(dense.getDensityLocal(Vector4D(1.0f, -0.4f, 0.6f, 0)), v) << "truncation toward 0";
    // 0.9 / 0.5 = 1.8 falls in cell 1 on i, which is empty.
    EXPECT_EQ(dense.getDensityLocal(Vector4D(0.9f, 0.3f, 0.6f, 1)), nullptr);
    EXPECT_EQ(dense.getStart(), Vector4D(100, 100, 100, 1));
}

TEST(DenseBufferTest, DestructionAndReloadDestroyTheOwnedVoxels) {
    std::stringstream file;
    {
        Dense dense;
        dense.setSize(2);
        dense.fill();
        dense.setDensityLocal(new CountedVoxel(5), 1, 1, 0);
        dense.setDensityLocal(new CountedVoxel(6), 0, 0, 1);
        ASSERT_TRUE(dense.save(file));
        EXPECT_EQ(CountedVoxel::alive, 2);
    }
    EXPECT_EQ(CountedVoxel::alive, 0);

    Dense dense;
    dense.setSize(5);
    dense.fill();
    dense.setDensityLocal(new CountedVoxel(1), 4, 4, 4);
    std::string word;
    file >> word;
    ASSERT_EQ(word, "VoxelBuffer");
    ASSERT_TRUE(dense.load(file));
    // The voxel at (4, 4, 4) was deleted along with the 125 old cells, which leaves only the two
    // voxels read back.
    EXPECT_EQ(CountedVoxel::alive, 2) << "the larger old storage was released whole";
    EXPECT_EQ(dense.size, 2);
    EXPECT_EQ(dense.getDensityLocal(1, 1, 0)->value, 5);
    EXPECT_EQ(dense.getDensityLocal(0, 0, 1)->value, 6);

    CoutCapture cap;
    dense.dump();
    // dump prints one block per i, one row per j and one column per k. An empty cell shows as 0
    // and a voxel as V followed by its value, so V6 at (0,0,1) ends the first row of block i = 0.
    EXPECT_EQ(cap.str(),
              "VoxelBuffer size: 2 / lod: 0 / scale: 1\n"
              "0 V6 \n0 0 \n\n"
              "0 0 \nV5 0 \n\n");
}

// Cells left for later are made, once, by the first access of any kind; dropping them makes
// nothing.
TEST(DenseBufferTest, CellsLeftForLaterAreMadeByTheirFirstAccess) {
    const std::vector<std::pair<const char*, std::function<void(Dense&)>>> accesses = {
        {"read", [](Dense& d) { EXPECT_EQ(d.getDensityLocal(1, 0, 1)->value, 7); }},
        {"const read",
         [](Dense& d) {
             EXPECT_EQ(static_cast<const Dense&>(d).getDensityLocal(1, 0, 1)->value, 7);
         }},
        {"read by position",
         [](Dense& d) { EXPECT_EQ(d.getDensityLocal(Vector4D(1.5f, 0, 1, 1))->value, 7); }},
        {"neighbour read",
         [](Dense& d) { EXPECT_EQ(d.getDensityNeighborLocal(1, 0, 1)->value, 7); }},
        {"write",
         [](Dense& d) {
             // The earlier voxel is deleted here before it is replaced, so the count stays at 2
             // after both calls.
             delete d.getDensityLocal(0, 0, 0);
             d.setDensityLocal(new CountedVoxel(8), 0, 0, 0);
         }},
        {"save",
         [](Dense& d) {
             std::ostringstream out;
             ASSERT_TRUE(d.save(out));
             EXPECT_NE(out.str().find("CountedVoxel\n7"), std::string::npos);
         }},
        {"dump",
         [](Dense& d) {
             CoutCapture cap;
             d.dump();
             EXPECT_NE(cap.str().find("V7"), std::string::npos);
         }},
    };
    for (const auto& [name, access] : accesses) {
        int made = 0;
        {
            Dense dense;
            dense.setSize(2);
            dense.makeCellsLater([&made](std::vector<CountedVoxel*>& cells) {
                ++made;
                ASSERT_EQ(cells.size(), 8u);
                cells[0] = new CountedVoxel(6);
                // For size 2, cell index 5 is (1, 0, 1), which is the cell every access reads back
                // as 7.
                cells[5] = new CountedVoxel(7);
            });
            EXPECT_FALSE(dense.empty) << name;
            EXPECT_FALSE(dense.cellsMade()) << name;
            EXPECT_EQ(CountedVoxel::alive, 0) << name;
            access(dense);
            // The second access must find the cells already made, and the made counter checks
            // this.
            access(dense);
            EXPECT_TRUE(dense.cellsMade()) << name;
            EXPECT_EQ(made, 1) << name;
            EXPECT_EQ(CountedVoxel::alive, 2) << name;
        }
        EXPECT_EQ(CountedVoxel::alive, 0) << name;
    }

    const std::vector<std::pair<const char*, std::function<void(Dense&)>>> drops = {
        {"fill",
         [](Dense& d) {
             d.fill();
             EXPECT_EQ(d.getDensityLocal(1, 0, 1), nullptr);
         }},
        {"release",
         [](Dense& d) {
             d.releaseData();
             EXPECT_TRUE(d.empty);
         }},
        {"destruction", [](Dense&) {}},
    };
    for (const auto& [name, drop] : drops) {
        bool made = false;
        {
            Dense dense;
            dense.setSize(2);
            dense.makeCellsLater([&made](std::vector<CountedVoxel*>&) { made = true; });
            // Clearing, releasing or destroying the buffer never runs the pending callback.
            drop(dense);
        }
        EXPECT_FALSE(made) << name;
    }
}

}  // namespace
