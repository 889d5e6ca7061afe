// Framing a box without GL: whatever the box, its placement and the way the eye looks, the
// framed view keeps the eye's direction, puts the box's centre in the middle of the picture,
// every corner inside it and the box across much of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "world/ViewFraming.h"

namespace velmur::test {
namespace {

constexpr float kNear = 0.5f;

Matrix4D turned(float aboutX, float aboutY, float x, float y, float z) {
    Matrix4D m = Matrix4D::getI4();
    m.rotX(aboutX);
    m.rotY(aboutY);
    m.setPosition(x, y, z);
    return m;
}

Vector4D ndcOf(const Matrix4D& projection, const Matrix4D& view, const Vector4D& point,
               float& depth) {
    const Vector4D eye = view * Vector4D(point.x, point.y, point.z, 1.0f);
    depth = -eye.z;
    const Vector4D clip = projection * eye;
    return Vector4D(clip.x / clip.w, clip.y / clip.w, 0.0f, 0.0f);
}

TEST(ViewFraming, FramedBoxesFillTheViewAndStayInsideIt) {
    struct Box {
        const char* name;
        Vector4D low, high;
        Matrix4D placement;
    };
    const Box boxes[] = {
        {"one cell", {0, 0, 0, 1}, {1, 1, 1, 1}, Matrix4D::getI4()},
        {"the editor's first cube", {0, 0, 0, 1}, {1, 1, 1, 1}, turned(1.2f, 1.2f, 0, 0, -10)},
        {"a long beam", {-200, 0, 0, 1}, {200, 1, 1, 1}, turned(0.0f, 0.3f, 5, 0, -40)},
        {"a wide flat slab", {0, 0, 0, 1}, {300, 2, 300, 1}, turned(1.2f, 1.2f, 0, 0, -10)},
        {"a corridor along the line of sight", {0, 0, -500, 1}, {1, 1, 0, 1}, Matrix4D::getI4()},
        {"a block behind the eye, far off",
         {2000, -2000, 2000, 1},
         {2001, -1999, 2001, 1},
         Matrix4D::getI4()},
        {"a big cube", {0, 0, 0, 1}, {400, 400, 400, 1}, turned(1.2f, 1.2f, 0, 0, -10)},
    };
    struct Eye {
        const char* name;
        Matrix4D view;
    };
    const Eye eyes[] = {
        {"at start", Matrix4D::getI4()},
        {"turned and moved", turned(-0.3f, 0.7f, 2, -1, -6)},
        {"looking down", turned(1.5f, 0.0f, 0, -50, 0)},
        {"looking back", turned(0.2f, 3.0f, 100, 100, 100)},
    };
    struct Window {
        int width, height;
    };
    const Window windows[] = {{1280, 720}, {600, 1000}};
    for (const Window& window : windows) {
        Matrix4D projection;
        projection.setProjection(0.5f, float(window.width) / float(window.height), kNear, 300.0f);
        for (const Box& box : boxes) {
            const std::vector<Vector4D> corners =
                ViewFraming::corners(box.placement, box.low, box.high);
            const Vector4D centre = box.placement * ((box.low + box.high) * 0.5f);
            for (const Eye& eye : eyes) {
                const std::string name = std::string(box.name) + ", " + eye.name + ", " +
                                         std::to_string(window.width) + "x" +
                                         std::to_string(window.height);
                const Matrix4D view = ViewFraming::framed(eye.view, projection, corners, kNear);
                // The same turn: only the translation column changed.
                for (int i = 0; i < 12; ++i) {
                    EXPECT_FLOAT_EQ(view.m[i], eye.view.m[i]) << name;
                }
                float depth = 0.0f;
                const Vector4D middle = ndcOf(projection, view, centre, depth);
                EXPECT_NEAR(middle.x, 0.0f, 1e-3f) << name;
                EXPECT_NEAR(middle.y, 0.0f, 1e-3f) << name;
                Vector4D low(1e9f, 1e9f, 0, 0), high(-1e9f, -1e9f, 0, 0);
                for (const Vector4D& corner : corners) {
                    const Vector4D p = ndcOf(projection, view, corner, depth);
                    EXPECT_GT(depth, kNear) << name;
                    EXPECT_LE(std::fabs(p.x), ViewFraming::fill + 1e-3f) << name;
                    EXPECT_LE(std::fabs(p.y), ViewFraming::fill + 1e-3f) << name;
                    low.minimize(p);
                    high.maximize(p);
                }
                // As near as the margin lets it: some corner on it.
                const float reach = std::max({-low.x, -low.y, high.x, high.y});
                EXPECT_NEAR(reach, ViewFraming::fill, 1e-3f) << name;
                // From the middle to the margin at least, across the picture's width or height
                // (2 is the whole of it): seen end on, a deep box's far end is small.
                EXPECT_GE(std::max(high.x - low.x, high.y - low.y), ViewFraming::fill - 1e-3f)
                    << name;
                // With a far plane beyond the farthest corner, the box is seen whole.
                Matrix4D reaching;
                reaching.setProjection(0.5f, float(window.width) / float(window.height), kNear,
                                       1.01f * ViewFraming::farthest(view, corners));
                EXPECT_TRUE(ViewFraming::shows(view, reaching, corners)) << name;
            }
        }
    }
}

TEST(ViewFraming, ShowsOnlyPointsInsideTheViewVolume) {
    Matrix4D projection;
    projection.setProjection(0.5f, 16.0f / 9.0f, kNear, 300.0f);
    const Matrix4D view = Matrix4D::getI4();
    struct Case {
        const char* name;
        Vector4D point;
        bool shown;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, -10, 1}, true},
        {"behind the eye", {0, 0, 10, 1}, false},
        {"nearer than the near plane", {0, 0, -0.4f, 1}, false},
        {"beyond the far plane", {0, 0, -301, 1}, false},
        {"off to the right", {10, 0, -10, 1}, false},
        {"below", {0, -10, -10, 1}, false},
        {"near the right edge, inside", {5.0f, 0, -10, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewFraming::shows(view, projection, {c.point}), c.shown) << c.name;
    EXPECT_TRUE(ViewFraming::shows(view, projection, {}));
    EXPECT_FLOAT_EQ(ViewFraming::farthest(view, {{3, 4, 0, 1}, {0, 0, -2, 1}}), 5.0f);
}

}  // namespace
}  // namespace velmur::test
