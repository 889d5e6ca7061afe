/*
 * Builds a UV sphere out of quads: the polar angle theta and the azimuth phi both step by
 * 2π/division, and each local point is mapped through matrix, which carries the centre as a
 * translation.
 */
#include "geometry/Sphere.h"

#include <cmath>

#include "geometry/Shape.h"

namespace velmur {

const char* Sphere::className = "Sphere";

Sphere::Sphere(const Vector4D& center, float radius) : radius(radius) {
    matrix.setI4();
    matrix.setPosition(center);
}

void Sphere::includeShape(Shape* shape, const Material* material) const {
    const int d = division;
    // Fewer than two divisions give no band at all.
    if (d < 2) return;
    const double step = 2.0 * M_PI / d;
    const double r = radius;
    auto point = [&](double theta, double phi) {
        Vector4D p(static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                   static_cast<float>(r * std::sin(theta) * std::sin(phi)),
                   static_cast<float>(r * std::cos(theta)), 1.0f);
        p *= matrix;
        return p;
    };
    // The bands reach theta = (d/2)·step: d = 8 gives step π/4 and four bands reaching π; d = 7
    // gives three bands reaching 6π/7.
    for (int i = 1; i <= d / 2; ++i) {
        const double theta0 = (i - 1) * step;
        const double theta1 = i * step;
        for (int j = 0; j < d; ++j) {
            const double phi0 = j * step;
            // The last column wraps to phi 0, so the seam reuses the same points exactly.
            const double phi1 = ((j + 1) % d) * step;
            const Vector4D a = point(theta0, phi0);
            const Vector4D b = point(theta1, phi0);
            const Vector4D c = point(theta0, phi1);
            const Vector4D e = point(theta1, phi1);
            // The reversed corner order turns each quad to face the other way.
            if (outward)
                shape->addQuad(a, b, e, c, material, false, nullptr, nullptr, nullptr, nullptr);
            else
                shape->addQuad(a, c, e, b, material, false, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace velmur
