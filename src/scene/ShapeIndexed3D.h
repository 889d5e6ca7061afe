#pragma once

#include "scene/Shape3D.h"

namespace velmur {

class ShapeIndexed;

// A drawable indexed mesh: one vertex record per shared point, with the point's smoothed
// normal, and level-of-detail reduction. Its mesh is always a ShapeIndexed.
class ShapeIndexed3D : public Shape3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static IFactory factory;
    static ISerializable* create();
    static ISerializable* createCopy(const ISerializable& source);

    ShapeIndexed3D() = default;
    // Takes ownership of s when it is an indexed mesh.
    explicit ShapeIndexed3D(ShapeIndexed* s);
    // The drawing state, the name and a new indexed mesh built from the source's.
    ShapeIndexed3D(const ShapeIndexed3D& other);
    ~ShapeIndexed3D() override;

    void dump() const override;
    bool reduceDetail(float factor) override;
    bool make() override;
    // Only an indexed mesh is accepted; null removes the mesh.
    bool setShape(Shape* s) override;
    // The drained triangles become a new indexed mesh.
    void drainShapeOfMaterial(Shape* src, const Material* m) override;

    ShapeIndexed* shapeIndexed = nullptr;  // the same object as shape, owned through it

protected:
    bool triangleVertices(int i, const Triangle& t, unsigned int out[3]) const override;
};

}  // namespace velmur
