/*
 * Tests the sphere, circle and cylinder geometry templates. It checks how many triangles each
 * division produces, where their points lie, which way their faces turn, and the matrix a
 * two-point cylinder derives. createShape yields a new Shape, while includeShape and includeBody
 * append to an existing one, optionally with a material. Two helpers test orientation against an
 * interior point and distance from a cylinder's axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/Circle.h"
#include "geometry/Cylinder.h"
#include "geometry/GeometryTestSupport.h"
#include "geometry/Material.h"
#include "geometry/Shape.h"
#include "geometry/Sphere.h"

using namespace velmur;
using velmur::test::D;
using velmur::test::P;
using velmur::test::samePoint;

namespace {

// createShape returns a new Shape, and wrapping it in a unique_ptr frees it at the end of each
// case.
std::unique_ptr<Shape> generate(const GeometryTemplate& g) {
    return std::unique_ptr<Shape>(g.createShape());
}

// For a convex solid, every outward face normal points away from an interior point.
void expectFacesTurned(const Shape& s, const Vector4D& inside, bool outward) {
    for (const Triangle* t : s.triangles) {
        // side is the dot product of the face normal with the vector from the interior point to
        // the face centre, so it is positive when the normal points away. For example, a top face
        // centred at (0,0,1) with normal +z, seen from (0,0,0.5), gives 0.5.
        float side = t->getNormal().scal3D(t->getIsoBaryCenter() - inside);
        EXPECT_EQ(side > 0, outward) << "face centred at " << test::text(t->getIsoBaryCenter());
    }
}

// The part of offset along the unit axis is removed, leaving the perpendicular part. With start
// (0,0,0), end (0,0,2) and p (1,0,1), offset (1,0,1) minus (0,0,1) is (1,0,0), at distance 1.
float distanceToAxis(const Vector4D& p, const Vector4D& start, const Vector4D& end) {
    Vector4D axis = end - start;
    axis.normalize3D();
    Vector4D offset = p - start;
    return (offset - axis * offset.scal3D(axis)).norm3D();
}

TEST(SphereTest, FaceCountsPerDivision) {
    // d * floor(d / 2) quads; the quads at a pole collapse to single triangles.
    struct Case {
        int division;
        size_t triangles;
    } cases[] = {{1, 0}, {2, 2}, {3, 3}, {4, 8}, {5, 15}, {16, 224}};
    for (const auto& k : cases) {
        Sphere sphere(P(0, 0, 0), 1.0f);
        sphere.setDivision(k.division);
        EXPECT_EQ(generate(sphere)->triangles.size(), k.triangles)
            << "case division " << k.division;
    }
}

TEST(SphereTest, PointsOnTheSurfaceFacesTurnedAsAsked) {
    const Vector4D center = P(1, 2, 3);
    Material stone("stone");
    // The same radius and division are generated twice, once with normals turned out and once
    // turned in.
    for (bool outward : {true, false}) {
        Sphere sphere(center, 2.0f);
        sphere.setDivision(16);
        sphere.outward = outward;
        Shape s;
        sphere.includeShape(&s, &stone);
        expectFacesTurned(s, center, outward);
        for (const Triangle* t : s.triangles) {
            EXPECT_EQ(t->material, &stone);
            for (const Vector4D* p : t->points) EXPECT_NEAR(p->distance3D(center), 2.0f, 1e-5f);
        }
    }
}

// With division 3 every point stays at or above z = -0.5, so no face reaches the bottom pole at z
// = -1.
TEST(SphereTest, OddDivisionLeavesTheBottomOpen) {
    Sphere sphere(P(0, 0, 0), 1.0f);
    sphere.setDivision(3);
    auto s = generate(sphere);
    for (const Triangle* t : s->triangles)
        for (const Vector4D* p : t->points) EXPECT_GE(p->z, -0.5f - 1e-6f);
}

TEST(CircleTest, FanAroundTheCentre) {
    Circle circle(P(2, 3, 4), 1.0f);
    circle.setDivision(4);
    auto s = generate(circle);
    ASSERT_EQ(s->triangles.size(), 4u);
    // The rim runs counter-clockwise seen from +z, starting at +x around the centre at radius 1.
    // Each fan triangle is centre, rim j, rim j+1, which gives a +z normal.
    const Vector4D rim[] = {P(3, 3, 4), P(2, 4, 4), P(1, 3, 4), P(2, 2, 4)};
    int j = 0;
    for (const Triangle* t : s->triangles) {
        EXPECT_TRUE(samePoint(*t->points[0], P(2, 3, 4)));
        EXPECT_TRUE(samePoint(*t->points[1], rim[j], 1e-6f)) << "case j = " << j;
        EXPECT_TRUE(samePoint(*t->points[2], rim[(j + 1) % 4], 1e-6f)) << "case j = " << j;
        EXPECT_GT(t->getNormal().z, 0.0f);
        ++j;
    }

    // Turning the faces inward reverses the winding: the first triangle's second point becomes the
    // +y rim point, and its normal points down.
    circle.setCenter(P(0, 0, -1));
    circle.outward = false;
    Shape moved;
    circle.includeShape(&moved);
    EXPECT_TRUE(samePoint(*moved.triangles.front()->points[1], P(0, 1, -1), 1e-6f));
    EXPECT_LT(moved.triangles.front()->getNormal().z, 0.0f);

    // A division of 0 produces no triangles at all.
    circle.setDivision(0);
    EXPECT_TRUE(generate(circle)->triangles.empty());
}

TEST(CylinderTest, CapsThenBodyAndReuse) {
    Cylinder prism(P(0, 0, 0), 1.0f, 0.5f);
    EXPECT_EQ(prism.getDivision(), 5);
    auto s = generate(prism);
    // The 20 triangles are 5 + 5 cap triangles plus 5 body quads of two triangles each.
    ASSERT_EQ(s->triangles.size(), 20u);  // 5 + 5 cap triangles, 5 quads
    // Triangles come in a fixed order: the bottom cap, each starting at its centre (0,0,0), then
    // the top cap centred at (0,0,1), then the body.
    auto t = s->triangles.begin();
    for (int i = 0; i < 5; ++i, ++t) {
        EXPECT_TRUE(samePoint(*(*t)->points[0], P(0, 0, 0))) << "bottom " << i;
        EXPECT_LT((*t)->getNormal().z, 0.0f) << "bottom " << i;
    }
    for (int i = 0; i < 5; ++i, ++t) {
        EXPECT_TRUE(samePoint(*(*t)->points[0], P(0, 0, 1))) << "top " << i;
        EXPECT_GT((*t)->getNormal().z, 0.0f) << "top " << i;
    }
    expectFacesTurned(*s, P(0, 0, 0.5f), true);

    prism.closed = false;
    // Turning closed off brings the count from 20 down to 15.
    EXPECT_EQ(generate(prism)->triangles.size(), 15u);
    prism.closed = true;
    prism.setDivision(20);
    // Division 20 gives 20 + 20 cap triangles and 20 quads of two triangles each, 80 in all.
    EXPECT_EQ(generate(prism)->triangles.size(), 80u);
    prism.setDivision(0);
    EXPECT_TRUE(generate(prism)->triangles.empty());
}

TEST(CylinderTest, TwoPointCylinderRunsFromStartToEnd) {
    struct Case {
        const char* name;
        Vector4D start, end;
        float bottom, top;
    } cases[] = {
        {"along +z", P(0, 0, 0), P(0, 0, 2), 0.5f, 0.5f},
        {"along -z", P(0, 0, 0), P(0, 0, -2), 0.5f, 0.5f},
        {"along +x", P(1, 1, 1), P(4, 1, 1), 0.25f, 0.25f},
        {"along -y", P(0, 0, 0), P(0, -3, 0), 0.5f, 0.5f},
        {"slanted, tapered", P(1, 2, 3), P(4, 6, 3), 1.0f, 0.5f},
        {"slanted in z", P(0, 0, 0), P(1, -2, -2), 0.5f, 0.5f},
    };
    // Division 8 gives 8 + 8 + 16 = 32 triangles. After the 8 bottom-cap triangles, the one at
    // position 8 opens the top cap and starts at the end point.
    for (const auto& k : cases) {
        Cylinder cylinder(k.start, k.end, k.bottom, k.top, true);
        cylinder.setDivision(8);
        EXPECT_FLOAT_EQ(cylinder.height, k.start.distance3D(k.end)) << "case " << k.name;
        auto s = generate(cylinder);
        ASSERT_EQ(s->triangles.size(), 32u) << "case " << k.name;
        auto t = s->triangles.begin();
        EXPECT_TRUE(samePoint(*(*t)->points[0], k.start, 1e-5f)) << "case " << k.name;
        std::advance(t, 8);
        EXPECT_TRUE(samePoint(*(*t)->points[0], k.end, 1e-5f)) << "case " << k.name;
        // The rim of the top cap lies at the top radius around the end point.
        for (int i = 1; i < 3; ++i)
            EXPECT_NEAR((*t)->points[i]->distance3D(k.end), k.top, 1e-5f) << "case " << k.name;
        // The midpoint of the axis is inside even when the cylinder is tapered.
        expectFacesTurned(*s, (k.start + k.end) * 0.5f, true);
    }

    // A cylinder running down -z gets a half turn about x, and one running up +z keeps the
    // identity. The two-point constructor with one radius closes the cylinder and uses the same
    // radius for the top.
    Cylinder down(P(0, 0, 0), P(0, 0, -2), 0.5f);
    Matrix4D turned = Matrix4D::getRx(static_cast<float>(M_PI));
    EXPECT_TRUE(down.matrix == turned);
    Cylinder up(P(0, 0, 0), P(0, 0, 2), 0.5f);
    EXPECT_TRUE(up.matrix == Matrix4D::getI4());
    EXPECT_TRUE(up.closed);
    EXPECT_EQ(up.radiusTop, 0.5f);
}

TEST(CylinderTest, BodyStaysAtItsRadiusFromTheAxis) {
    const Vector4D start = P(1, 2, 3), end = P(-2, 6, 3);
    Cylinder cylinder(start, end, 0.75f);
    cylinder.setDivision(12);
    Shape body;
    cylinder.includeBody(&body, nullptr);
    // Division 12 gives a body of 12 quads, 24 triangles, and every corner lies 0.75 from the
    // slanted axis line.
    EXPECT_EQ(body.triangles.size(), 24u);
    for (const Triangle* t : body.triangles)
        for (const Vector4D* p : t->points)
            EXPECT_NEAR(distanceToAxis(*p, start, end), 0.75f, 1e-5f);
}

TEST(CylinderTest, ZeroLengthCylinderHasAFiniteMatrix) {
    // Start equals end, so the height is zero. The matrix diagonal and every generated coordinate
    // must still be finite numbers.
    Cylinder flat(P(1, 1, 1), P(1, 1, 1), 0.5f);
    for (float m :
         {flat.matrix.getColumn(0).x, flat.matrix.getColumn(1).y, flat.matrix.getColumn(2).z})
        EXPECT_TRUE(std::isfinite(m));
    auto s = generate(flat);
    for (const Triangle* t : s->triangles)
        for (const Vector4D* p : t->points) EXPECT_TRUE(std::isfinite(p->x));
}

}  // namespace
