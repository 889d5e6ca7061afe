#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "BuildingTestSupport.h"
#include "building/ClusterBorders.h"
#include "geometry/Shape.h"

using namespace velmur;

namespace {

// Clusters of 16 cells of size 1 in a grid of 2 × 128 clusters per axis; the building's cube.
class ClusterBordersTest : public test::BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        grid.setSize(128);
        grid.clusterSize = 16;
        grid.clusterSizeSquare = 256;
    }

    // The unit cube standing on cell (i, j, k), added to mesh.
    void addCube(Shape& mesh, int i, int j, int k) {
        auto cube = std::make_unique<Shape>(*block(0)->shape);
        Matrix4D place = Matrix4D::getI4();
        place.setPosition(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
        cube->transform(place);
        mesh.fuse(*cube);
    }
    long long cluster(int ci, int cj, int ck) const { return grid.getClusterIndex(ci, cj, ck); }
    // The faces of a mesh that are not drawn, by their centre.
    static std::vector<Vector4D> hiddenCentres(const Shape& mesh) {
        std::vector<Vector4D> centres;
        for (const Triangle* t : mesh.triangles)
            if (!t->drawn) centres.push_back(t->getIsoBaryCenter());
        return centres;
    }

    ClusterBorders::Grid grid;
    ClusterBorders borders{grid};
};

TEST_F(ClusterBordersTest, FacesMeetingOnAWallAreHiddenOnBothSides) {
    Shape west, east;
    addCube(west, 15, 3, 4);
    addCube(west, 7, 7, 7);
    addCube(east, 16, 3, 4);
    const long long w = cluster(0, 0, 0), e = cluster(1, 0, 0);
    // The west cube touches the high x wall only; the east one the low x wall.
    EXPECT_EQ(borders.update(w, &west), 1u << 1);
    EXPECT_EQ(borders.update(e, &east), 1u << 0);

    for (auto [key, mesh] : {std::pair{w, &west}, std::pair{e, &east}}) {
        borders.match(key);
        const std::vector<Vector4D> centres = hiddenCentres(*mesh);
        ASSERT_EQ(centres.size(), 2u) << "cluster " << key;
        for (const Vector4D& c : centres) EXPECT_EQ(c.x, 16.0f) << "cluster " << key;
    }

    // A change away from the walls changes no wall; emptying the east wall does, and the west
    // faces are drawn again once matched.
    addCube(west, 3, 3, 3);
    EXPECT_EQ(borders.update(w, &west), 0u);
    Shape empty;
    EXPECT_EQ(borders.update(e, &empty), 1u << 0);
    borders.match(w);
    EXPECT_TRUE(hiddenCentres(west).empty());
}

TEST_F(ClusterBordersTest, FacesThatDoNotMatchExactlyStayDrawn) {
    Shape low;
    addCube(low, 0, -1, 0);  // cluster (0, -1, 0), its high y wall at y = 0
    Shape shifted;
    addCube(shifted, 0, 0, 1);  // beside the other cube's face, not against it
    const long long below = cluster(0, -1, 0), above = cluster(0, 0, 0);
    borders.update(below, &low);
    borders.update(above, &shifted);
    borders.match(below);
    borders.match(above);
    EXPECT_TRUE(hiddenCentres(low).empty());
    EXPECT_TRUE(hiddenCentres(shifted).empty());
}

TEST_F(ClusterBordersTest, TheGridEdgeHasNoNeighbourAndForgettingTellsTheWalls) {
    long long across = 0;
    EXPECT_FALSE(borders.neighbour(cluster(127, 0, 0), 1, across));
    EXPECT_FALSE(borders.neighbour(cluster(0, -128, 0), 2, across));
    ASSERT_TRUE(borders.neighbour(cluster(0, 0, 5), 5, across));
    EXPECT_EQ(across, cluster(0, 0, 6));
    ASSERT_TRUE(borders.neighbour(cluster(-1, 2, 0), 0, across));
    EXPECT_EQ(across, cluster(-2, 2, 0));

    Shape corner;
    addCube(corner, 0, 0, 0);  // on the three low walls of cluster (0, 0, 0)
    EXPECT_EQ(borders.update(cluster(0, 0, 0), &corner), 0b010101u);
    EXPECT_EQ(borders.forget(cluster(0, 0, 0)), 0b010101u);
    EXPECT_EQ(borders.forget(cluster(0, 0, 0)), 0u);
}

}  // namespace
