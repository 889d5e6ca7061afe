/*
 * Generates a cylinder or truncated cone around its local z axis. The constructors fix height and
 * a matrix that turns local z onto the requested direction and stands at the start point.
 * includeShape then writes the bottom cap through a Circle sharing that matrix, the top cap when
 * closed, and the body, all with the same division so caps and body meet at the same rim points.
 */
#include "geometry/Cylinder.h"

#include <algorithm>
#include <cmath>

#include "geometry/Circle.h"
#include "geometry/Shape.h"

namespace velmur {

const char* Cylinder::className = "Cylinder";

namespace {

// asin of a ratio that rounding may push just outside [-1, 1].
float safeAsin(double ratio) { return static_cast<float>(std::asin(std::clamp(ratio, -1.0, 1.0))); }

}  // namespace

Cylinder::Cylinder(const Vector4D& base, float height, float radius)
    : base(base), height(height), radiusBottom(radius), radiusTop(radius), closed(true) {
    matrix.setI4();
    matrix.setPosition(base);
}

Cylinder::Cylinder(const Vector4D& start, const Vector4D& end, float radius)
    : Cylinder(start, end, radius, radius, true) {}

Cylinder::Cylinder(const Vector4D& start, const Vector4D& end, float radiusBottom, float radiusTop,
                   bool closed)
    : base(start), radiusBottom(radiusBottom), radiusTop(radiusTop), closed(closed) {
    // The angle about x comes from the y and z parts of the axis, the angle about y from its x
    // part over the full length; asin spans only half a turn, so a downward z takes π − ax.
    // Example: end − start = (0, 0, 5) gives height 5 and both angles 0, leaving only the
    // translation.
    const Vector4D d = end - start;
    height = d.norm3D();
    const float h = static_cast<float>(std::sqrt(static_cast<double>(d.y * d.y + d.z * d.z)));
    float ax = 0.0f;
    // h is 0 when the axis lies along x or has zero length; ax then stays 0 and the turn about y
    // does all the work.
    if (h != 0.0f) {
        ax = -safeAsin(static_cast<double>(d.y) / h);
        if (d.z < 0) ax = static_cast<float>(M_PI) - ax;
    }
    // A zero-length cylinder keeps the caller's axes instead of turning by NaN.
    const float ay = height != 0.0f ? safeAsin(static_cast<double>(d.x) / height) : 0.0f;
    matrix.setI4();
    matrix.rotY(ay);
    matrix.rotX(ax);
    matrix.setPosition(start);
}

void Cylinder::includeShape(Shape* shape, const Material* material) const {
    // The cap's constructor matrix is replaced below by the cylinder's, so it takes the same
    // rotation; its centre, base, already equals that matrix's position. Wound inward, its normal
    // points along local −z, away from the body.
    Circle cap(base, radiusBottom);
    cap.division = division;
    cap.outward = false;
    cap.matrix = matrix;
    cap.includeShape(shape, material);
    if (closed) {
        // The top centre is local (0, 0, height) through matrix; setCenter moves only the
        // position, so the second disk keeps the rotation and lies at the far end.
        Vector4D top(0.0f, 0.0f, height, 1.0f);
        top *= matrix;
        cap.setCenter(top);
        cap.outward = true;
        cap.radius = radiusTop;
        cap.includeShape(shape, material);
    }
    includeBody(shape, material);
}

void Cylinder::includeBody(Shape* shape, const Material* material) const {
    const int d = division;
    if (d <= 0) return;
    const float step = static_cast<float>(2.0 * M_PI / d);
    auto ring = [&](int j, float r, float z) {
        const double angle = static_cast<double>(static_cast<float>(j % d) * step);
        Vector4D p(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
                   z, 1.0f);
        p *= matrix;
        return p;
    };
    for (int j = 0; j < d; ++j) {
        const Vector4D a = ring(j, radiusBottom, 0.0f);
        const Vector4D b = ring(j + 1, radiusBottom, 0.0f);
        const Vector4D c = ring(j, radiusTop, height);
        const Vector4D e = ring(j + 1, radiusTop, height);
        // a, b are bottom corners j, j+1 and e, c the top corners above them, so a, b, e, c runs
        // counter-clockwise seen from outside; the other order faces inward.
        if (outward)
            shape->addQuad(a, b, e, c, material, false, nullptr, nullptr, nullptr, nullptr);
        else
            shape->addQuad(a, c, e, b, material, false, nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace velmur
