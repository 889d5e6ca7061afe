#pragma once

#include "geometry/GeometryTemplate.h"
#include "math/Vector4D.h"

namespace velmur {

// A UV sphere with its poles on the local z axis. An odd division leaves the bottom open.
class Sphere : public GeometryTemplate {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Sphere(const Vector4D& center, float radius);

    void includeShape(Shape* shape, const Material* material) const override;

    float radius;
};

}  // namespace velmur
