// The mouse's camera in the real program: a middle-button drag, a wheel step and a Shift+middle
// drag move the first cube on the screen where the camera says it must be, and edit nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"
#include "world/MouseCamera.h"

namespace velmur::test {

namespace {

constexpr double margin = 2.0;  // pixels along the outline where no colour is owed

using Point = std::pair<double, double>;

Matrix4D translation(const Vector4D& t) {
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(t.x, t.y, t.z);
    return m;
}

// The first cube, cell (0, 0, 0) of the building, as the camera shows it.
struct CubeOnScreen {
    const ScreenModel& model;
    Matrix4D view = Matrix4D::getI4();

    Point centre() const {
        Point p;
        model.project(Vector4D(0.5f, 0.5f, 0.5f, 1.0f), p.first, p.second, view);
        return p;
    }

    // The point of the cube that the ray through pixel (x, y) meets first, in world
    // coordinates; false when it misses.
    bool hit(int x, int y, Vector4D& out) const {
        const Matrix4D& projection = model.getProjection();
        const Vector4D ray(float((2.0 * x / ScreenModel::width - 1.0) / projection.m[0]),
                           float((1.0 - 2.0 * y / ScreenModel::height) / projection.m[5]), -1.0f,
                           0.0f);
        Matrix4D toWorld, toBuilding;
        if (!view.invert(toWorld) || !model.placement.invert(toBuilding)) return false;
        const Vector4D eye = toWorld * Vector4D(0, 0, 0, 1);
        const Vector4D direction = toWorld * ray;
        const Vector4D o = toBuilding * eye, d = toBuilding * direction;
        // The slabs of the unit cell.
        double enter = 0.0, leave = 1e9;
        for (int axis = 0; axis < 3; ++axis) {
            const double from = o.getValue(axis), along = d.getValue(axis);
            if (std::fabs(along) < 1e-12) {
                if (from < 0.0 || from > 1.0) return false;
                continue;
            }
            double t0 = (0.0 - from) / along, t1 = (1.0 - from) / along;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        if (enter > leave) return false;
        out = eye + direction * float(enter);
        out.w = 1.0f;
        return true;
    }

    // The outline: the convex hull of the corners' pixels, counter-clockwise on the screen.
    std::vector<Point> outline() const {
        std::vector<Point> corners;
        for (int c = 0; c < 8; ++c) {
            Point p;
            model.project(Vector4D(float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1), 1.0f),
                          p.first, p.second, view);
            corners.push_back(p);
        }
        std::sort(corners.begin(), corners.end());
        auto turn = [](const Point& o, const Point& a, const Point& b) {
            return (a.first - o.first) * (b.second - o.second) -
                   (a.second - o.second) * (b.first - o.first);
        };
        std::vector<Point> hull(2 * corners.size());
        size_t k = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            while (k >= 2 && turn(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
            hull[k++] = corners[i];
        }
        for (size_t i = corners.size() - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && turn(hull[k - 2], hull[k - 1], corners[i]) <= 0) --k;
            hull[k++] = corners[i];
        }
        hull.resize(k - 1);
        return hull;
    }
};

// The largest distance of a pixel outside the outline's edges (negative inside).
double outside(const std::vector<Point>& hull, double x, double y) {
    double worst = -1e9;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % hull.size()];
        const double ex = b.first - a.first, ey = b.second - a.second;
        worst = std::max(worst, ((x - a.first) * ey - (y - a.second) * ex) / std::hypot(ex, ey));
    }
    return worst;
}

// Waits for the cube to fill its outline and nothing around it, the pointer away from the
// building; the first wrong pixels are described.
::testing::AssertionResult showsTheCube(EditorSession& editor, const CubeOnScreen& cube) {
    const std::vector<Point> hull = cube.outline();
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Point& p : hull) {
        x0 = std::min(x0, p.first), x1 = std::max(x1, p.first);
        y0 = std::min(y0, p.second), y1 = std::max(y1, p.second);
    }
    const int left = std::max(0, int(x0) - 20), right = std::min(ScreenModel::width, int(x1) + 20);
    const int top = std::max(0, int(y0) - 20), bottom = std::min(ScreenModel::height, int(y1) + 20);
    int wrong = 0;
    std::string detail;
    auto check = [&](const Screenshot& shot) {
        wrong = 0;
        detail.clear();
        if (!shot.valid()) return false;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const double away = outside(hull, x, y);
                if (std::fabs(away) <= margin) continue;
                // Around the cube the ground's lines and the beam may be drawn.
                if (away > 0.0 && (cube.model.nearGroundLine(x + 0.5, y + 0.5, cube.view) ||
                                   cube.model.underBeam(x + 0.5, y + 0.5)))
                    continue;
                const int d = shot.distance(x, y, clearRed, clearGreen, clearBlue);
                const bool inside = away < 0.0;
                if (inside ? d > 12 : d <= 6) continue;
                if (++wrong <= 5)
                    detail += " (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                              (inside ? "is clear" : "is not clear") + ";";
            }
        return wrong == 0;
    };
    if (waitFor([&] { return check(editor.screenshot()); }, std::chrono::seconds(20)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong:" << detail;
}

double distance(const Point& a, const Point& b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

}  // namespace

TEST(EditorMouseCamera, DragsAndWheelMoveTheCubeWhereTheCameraSays) {
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(parkX, parkY);
    CubeOnScreen cube{model};
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    ASSERT_TRUE(showsTheCube(editor, cube)) << "at start";
    const float perPixel = MouseCamera::radiansPerPixel;

    // A middle drag from a point of the cube: the view turns about that point, the yaw about the
    // world's vertical, the pitch about the camera's horizontal axis.
    Vector4D grabbed;
    ASSERT_TRUE(cube.hit(cubeX, cubeY, grabbed));
    const int dx = 90, dy = 50;
    ASSERT_TRUE(editor.moveTo(cubeX, cubeY));
    ASSERT_TRUE(editor.mouseDown(2));
    ASSERT_TRUE(editor.moveTo(cubeX + 40, cubeY - 20));
    ASSERT_TRUE(editor.moveTo(cubeX + dx, cubeY + dy));
    ASSERT_TRUE(editor.mouseUp(2));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    const Point before = cube.centre();
    const Vector4D inCamera = cube.view * grabbed;
    cube.view = translation(inCamera) * Matrix4D::getRx(dy * perPixel) *
                translation(inCamera * -1.0f) * cube.view * translation(grabbed) *
                Matrix4D::getRy(dx * perPixel) * translation(grabbed * -1.0f);
    ASSERT_GT(distance(cube.centre(), before), 20.0) << "the drag must move the cube visibly";
    EXPECT_TRUE(showsTheCube(editor, cube)) << "after the middle drag";

    // Two wheel steps forward over the cube's centre: the point of the cube there keeps its
    // pixel and comes to 0.8 × 0.8 of its depth.
    const Point aim = cube.centre();
    const int ax = int(std::lround(aim.first)), ay = int(std::lround(aim.second));
    Vector4D target;
    ASSERT_TRUE(cube.hit(ax, ay, target));
    ASSERT_TRUE(editor.moveTo(ax, ay));
    ASSERT_TRUE(editor.click(4));
    ASSERT_TRUE(editor.click(4));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    const Vector4D toward = cube.view * target;
    cube.view = translation(toward * (0.8f * 0.8f - 1.0f)) * cube.view;
    EXPECT_TRUE(showsTheCube(editor, cube)) << "after two wheel steps";

    // Shift and a middle drag from a point of the cube: that point follows the pointer.
    ASSERT_TRUE(cube.hit(ax, ay, grabbed));
    const int px = -110, py = 45;
    ASSERT_TRUE(editor.moveTo(ax, ay));
    ASSERT_TRUE(editor.keyDown("shift"));
    ASSERT_TRUE(editor.mouseDown(2));
    ASSERT_TRUE(editor.moveTo(ax + px, ay + py));
    ASSERT_TRUE(editor.mouseUp(2));
    ASSERT_TRUE(editor.keyUp("shift"));
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    const float depth = -(cube.view * grabbed).z;
    const Matrix4D& projection = model.getProjection();
    cube.view = translation(Vector4D(2.0f * px * depth / (ScreenModel::width * projection.m[0]),
                                     -2.0f * py * depth / (ScreenModel::height * projection.m[5]),
                                     0.0f, 0.0f)) *
                cube.view;
    EXPECT_TRUE(showsTheCube(editor, cube)) << "after the Shift+middle drag";

    // None of it added, removed or selected anything.
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(editor.savedVoxels(), 1);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
