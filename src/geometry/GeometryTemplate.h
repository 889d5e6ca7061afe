#pragma once

#include "core/Object.h"
#include "math/Matrix4D.h"

namespace velmur {

class Material;
class Shape;

// A short-lived generator that writes the faces of a simple solid into a Shape. Points are built
// in the primitive's own frame and placed with matrix.
class GeometryTemplate : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // A new shape holding the primitive's faces; owned by the caller.
    virtual Shape* createShape() const;
    // Appends the primitive's faces to shape, each carrying material (which may be null).
    virtual void includeShape(Shape* shape, const Material* material) const = 0;

    int getDivision() const { return division; }
    void setDivision(int value) { division = value; }

    int division = 5;
    // True: faces counter-clockwise seen from outside (right-hand normal pointing away).
    bool outward = true;
    Matrix4D matrix;
};

}  // namespace velmur
