#pragma once

#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

// Where the eye goes to see a set of world points whole without turning: the camera slides until
// the centre of the points' box lies on the line of sight, near enough for them to fill the view
// and far enough for all of them to be in it.
class ViewFraming {
public:
    // Share of the view's half-width and half-height the points may reach: a margin keeps them
    // clear of the edges and of the status line.
    static constexpr float fill = 0.85f;

    // The view turned as view is, moved so that every point lies in the projection's view within
    // fill, and in front of nearDistance.
    static Matrix4D framed(const Matrix4D& view, const Matrix4D& projection,
                           const std::vector<Vector4D>& points, float nearDistance);
    // Whether every point lies inside the view volume, between its near and far planes.
    static bool shows(const Matrix4D& view, const Matrix4D& projection,
                      const std::vector<Vector4D>& points);
    // The distance from the eye to the farthest point; 0 without points.
    static float farthest(const Matrix4D& view, const std::vector<Vector4D>& points);
    // The eight corners of the box [low, high], placed by placement.
    static std::vector<Vector4D> corners(const Matrix4D& placement, const Vector4D& low,
                                         const Vector4D& high);
};

}  // namespace velmur
