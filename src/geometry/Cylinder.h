#pragma once

#include "geometry/GeometryTemplate.h"
#include "math/Vector4D.h"

namespace velmur {

// A cylinder or truncated cone along its local z axis: bottom cap, optional top cap, body.
class Cylinder : public GeometryTemplate {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Along the caller's z axis from base.
    Cylinder(const Vector4D& base, float height, float radius);
    Cylinder(const Vector4D& start, const Vector4D& end, float radius);
    Cylinder(const Vector4D& start, const Vector4D& end, float radiusBottom, float radiusTop,
             bool closed);

    void includeShape(Shape* shape, const Material* material) const override;
    void includeBody(Shape* shape, const Material* material) const;

    Vector4D base;
    float height;
    float radiusBottom;
    float radiusTop;
    bool closed;
};

}  // namespace velmur
