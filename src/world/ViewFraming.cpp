#include "world/ViewFraming.h"

#include <algorithm>
#include <cmath>

namespace velmur {

namespace {

// The point in the eye's frame, without the view's translation.
Vector4D turned(const Matrix4D& view, const Vector4D& point) {
    return view * Vector4D(point.x, point.y, point.z, 0.0f);
}

}  // namespace

Matrix4D ViewFraming::framed(const Matrix4D& view, const Matrix4D& projection,
                             const std::vector<Vector4D>& points, float nearDistance) {
    if (points.empty()) return view;
    Vector4D low = turned(view, points.front()), high = low;
    for (const Vector4D& point : points) {
        const Vector4D q = turned(view, point);
        low.minimize(q);
        high.maximize(q);
    }
    const double cx = 0.5 * (double(low.x) + high.x), cy = 0.5 * (double(low.y) + high.y),
                 cz = 0.5 * (double(low.z) + high.z);
    // With the centre at depth d on the line of sight, a point off it by (x, y, z) is in view
    // when |x| · m0 <= fill · (d - z), the same for y with m5, and in front when d - z > near.
    double depth = 0.0;
    for (const Vector4D& point : points) {
        const Vector4D q = turned(view, point);
        const double x = q.x - cx, y = q.y - cy, z = q.z - cz;
        depth = std::max({depth, std::fabs(x) * projection.m[0] / fill + z,
                          std::fabs(y) * projection.m[5] / fill + z, z + 2.0 * nearDistance});
    }
    Matrix4D result = view;
    result.setPosition(float(-cx), float(-cy), float(-cz - depth));
    return result;
}

bool ViewFraming::shows(const Matrix4D& view, const Matrix4D& projection,
                        const std::vector<Vector4D>& points) {
    const Matrix4D toClip = projection * view;
    for (const Vector4D& point : points) {
        const Vector4D c = toClip * Vector4D(point.x, point.y, point.z, 1.0f);
        if (c.w <= 0.0f || std::fabs(c.x) > c.w || std::fabs(c.y) > c.w || std::fabs(c.z) > c.w)
            return false;
    }
    return true;
}

float ViewFraming::farthest(const Matrix4D& view, const std::vector<Vector4D>& points) {
    float distance = 0.0f;
    for (const Vector4D& point : points) {
        const Vector4D q = view * Vector4D(point.x, point.y, point.z, 1.0f);
        distance = std::max(distance, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z));
    }
    return distance;
}

std::vector<Vector4D> ViewFraming::corners(const Matrix4D& placement, const Vector4D& low,
                                           const Vector4D& high) {
    std::vector<Vector4D> result;
    for (int corner = 0; corner < 8; ++corner)
        result.push_back(placement * Vector4D(corner & 1 ? high.x : low.x,
                                              corner & 2 ? high.y : low.y,
                                              corner & 4 ? high.z : low.z, 1.0f));
    return result;
}

}  // namespace velmur
