/*
 * Builds a flat disk as a fan of division triangles that all share the centre, each rim point made
 * in the local z = 0 plane and carried into place by matrix. createShape and the one-argument
 * includeShape both end in the two-argument form, with a null material.
 */
#include "geometry/Circle.h"

#include <cmath>

#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

const char* Circle::className = "Circle";

Circle::Circle(const Vector4D& center, float radius) : center(center), radius(radius) {
    matrix.setI4();
    matrix.setPosition(center);
}

Shape* Circle::createShape() const {
    auto* shape = new Shape();
    includeShape(shape);
    return shape;
}

void Circle::includeShape(Shape* shape) const { includeShape(shape, nullptr); }

void Circle::setCenter(const Vector4D& c) {
    center = c;
    matrix.setPosition(c);
}

void Circle::includeShape(Shape* shape, const Material* material) const {
    const int d = division;
    // A division of zero or less adds no faces and keeps the step below from dividing by zero.
    if (d <= 0) return;
    const float step = static_cast<float>(2.0 * M_PI / d);
    auto rim = [&](int j) {
        // j % d sends j = d back to angle 0, so the last triangle closes on the first rim point
        // exactly; with division 5 the angles run 0°, 72°, …, 288°, then 0° again.
        const float angle = static_cast<float>(j % d) * step;
        Vector4D p(static_cast<float>(radius * std::cos(static_cast<double>(angle))),
                   static_cast<float>(radius * std::sin(static_cast<double>(angle))), 0.0f, 1.0f);
        p *= matrix;
        return p;
    };
    for (int j = 0; j < d; ++j) {
        const Vector4D p = rim(j);
        const Vector4D q = rim(j + 1);
        // Swapping p and q reverses the winding and so the face's normal.
        if (outward)
            shape->addTriangle(new Triangle(center, p, q, material, nullptr, nullptr, nullptr));
        else
            shape->addTriangle(new Triangle(center, q, p, material, nullptr, nullptr, nullptr));
    }
}

}  // namespace velmur
