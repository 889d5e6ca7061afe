#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/MaterialBase.h"
#include "geometry/SquareMerger.h"
#include "geometry/Triangle.h"

namespace velmur::test {
namespace {

// Faces on the plane y = height, built cell by cell as a building's meshes hold them.
class Wall {
public:
    // The two halves of cell (x, z), facing up (+y) or down, split along either diagonal.
    void square(int x, int z, const Material* m, bool up = true, bool otherDiagonal = false) {
        const Vector4D a = at(x, z), b = at(x + 1, z), c = at(x + 1, z + 1), d = at(x, z + 1);
        if (otherDiagonal) {
            face(a, b, d, m, up);
            face(b, c, d, m, up);
        } else {
            face(a, b, c, m, up);
            face(a, c, d, m, up);
        }
    }
    void face(const Vector4D& p, const Vector4D& q, const Vector4D& r, const Material* m, bool up) {
        // Corners in this order turn from +z to +x: the face looks down; reversed, up.
        faces.push_back(up ? std::make_unique<Triangle>(p, r, q)
                           : std::make_unique<Triangle>(p, q, r));
        faces.back()->material = m;
    }
    Vector4D at(float x, float z) const { return Vector4D(x * cell, height, z * cell, 1.0f); }
    std::vector<const Triangle*> all() const {
        std::vector<const Triangle*> list;
        for (const auto& f : faces) list.push_back(f.get());
        return list;
    }

    float cell = 1.0f;
    float height = 3.0f;
    std::vector<std::unique_ptr<Triangle>> faces;
};

// How many merged faces of a material cover cell (x, z), each facing the way told.
int cover(const std::vector<SquareMerger::Face>& merged, const Wall& wall, float x, float z,
          const Material* m, float facing) {
    int count = 0;
    for (const SquareMerger::Face& f : merged) {
        // Off the middle: a rectangle's diagonal may run through the middles of its cells.
        const Vector4D p = wall.at(x + 0.37f, z + 0.61f);
        float sign[3];
        for (int e = 0; e < 3; ++e) {
            const Vector4D& a = f.points[e];
            const Vector4D& b = f.points[(e + 1) % 3];
            sign[e] = (b.z - a.z) * (p.x - a.x) - (b.x - a.x) * (p.z - a.z);
        }
        const bool inside = (sign[0] > 0 && sign[1] > 0 && sign[2] > 0) ||
                            (sign[0] < 0 && sign[1] < 0 && sign[2] < 0);
        if (!inside || f.material != m) continue;
        const Vector4D n = (f.points[1] - f.points[0]).pvect3D(f.points[2] - f.points[0]);
        EXPECT_GT(n.y * facing, 0.0f) << "merged face turned the wrong way at " << x << ", " << z;
        EXPECT_EQ(f.normal.y, facing);
        ++count;
    }
    return count;
}

TEST(SquareMerger, AFlatWallOfOneColourIsOneRectangle) {
    MaterialBase red("red");
    for (float cell : {1.0f, 0.5f}) {
        for (bool up : {true, false}) {
            Wall wall;
            wall.cell = cell;
            for (int x = 0; x < 16; ++x)
                for (int z = 0; z < 16; ++z) wall.square(x - 8, z, &red, up, (x + z) % 3 == 0);
            std::vector<SquareMerger::Face> merged;
            std::vector<const Triangle*> rest;
            SquareMerger(cell).merge(wall.all(), merged, rest);
            EXPECT_EQ(merged.size(), 2u) << "cell " << cell << (up ? " up" : " down");
            EXPECT_TRUE(rest.empty());
            for (int x = -8; x < 8; ++x)
                for (int z = 0; z < 16; ++z)
                    EXPECT_EQ(cover(merged, wall, x, z, &red, up ? 1.0f : -1.0f), 1)
                        << "cell " << x << ", " << z;
        }
    }
}

// Squares merge only with squares of their colour facing their way; what is no whole square is
// drawn as it is.
TEST(SquareMerger, OnlyWholeSquaresOfOneColourAndOneSideMerge) {
    MaterialBase red("red"), blue("blue");
    Wall wall;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 2; ++z) wall.square(x, z, x == 1 && z == 0 ? &blue : &red);
    wall.square(0, 5, &red, false);  // below: faces the other way
    // Halves that leave a square's corner uncovered, or are alone, or of two colours.
    wall.face(wall.at(4, 0), wall.at(5, 0), wall.at(5, 1), &red, true);
    wall.face(wall.at(5, 0), wall.at(5, 1), wall.at(4, 1), &red, true);
    wall.face(wall.at(6, 0), wall.at(7, 0), wall.at(7, 1), &red, true);
    wall.face(wall.at(8, 0), wall.at(9, 0), wall.at(9, 1), &red, true);
    wall.face(wall.at(8, 0), wall.at(9, 1), wall.at(8, 1), &blue, true);
    // Off the grid, and not flat on an axis plane.
    wall.face(wall.at(10.5f, 0), wall.at(11.5f, 0), wall.at(11.5f, 1), &red, true);
    wall.faces.push_back(std::make_unique<Triangle>(Vector4D(0, 0, 0, 1), Vector4D(1, 1, 0, 1),
                                                    Vector4D(0, 1, 1, 1)));

    std::vector<SquareMerger::Face> merged;
    std::vector<const Triangle*> rest;
    SquareMerger(1.0f).merge(wall.all(), merged, rest);
    ASSERT_EQ(rest.size(), 7u);
    EXPECT_EQ(rest.front(), wall.faces[14].get());
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 2; ++z) {
            const bool isBlue = x == 1 && z == 0;
            EXPECT_EQ(cover(merged, wall, x, z, isBlue ? &blue : &red, 1.0f), 1);
            EXPECT_EQ(cover(merged, wall, x, z, isBlue ? &red : &blue, 1.0f), 0);
        }
    EXPECT_EQ(cover(merged, wall, 0, 5, &red, -1.0f), 1);
    // Red: the row z = 1 and the two single squares of z = 0; blue one; below one.
    EXPECT_EQ(merged.size(), 2u * 5u);
}

}  // namespace
}  // namespace velmur::test
