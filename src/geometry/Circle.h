#pragma once

#include "geometry/GeometryTemplate.h"
#include "math/Vector4D.h"

namespace velmur {

// A flat disk in the local z = 0 plane, as a fan of triangles around its centre.
class Circle : public GeometryTemplate {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Circle(const Vector4D& center, float radius);

    Shape* createShape() const override;
    void includeShape(Shape* shape, const Material* material) const override;
    virtual void includeShape(Shape* shape) const;
    // Moves the disk: the centre and the matrix position (the rotation stays).
    void setCenter(const Vector4D& c);

    // Used as stored, so it must equal the matrix position (the constructor and setCenter see
    // to it).
    Vector4D center;
    float radius;
};

}  // namespace velmur
