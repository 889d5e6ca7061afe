#pragma once

#include "geometry/Triangle.h"

namespace velmur {

class Shape;

// A triangle with per-corner texture coordinates (u in x, v in y), always owned. The text form
// is the plain triangle's: the coordinates are not stored.
class TriangleTextured : public Triangle {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    TriangleTextured(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Material* m,
                     const Vector4D* na, const Vector4D* nb, const Vector4D* nc, const Vector4D* ta,
                     const Vector4D* tb, const Vector4D* tc);
    TriangleTextured(const TriangleTextured& other);
    TriangleTextured& operator=(const TriangleTextured& other);
    ~TriangleTextured() override;

    void dump() const override;
    void reverseOrientation() override;

    void initializeMapCoords();
    void copyMapCoords(const Vector4D* const* src);
    void releaseMapCoords();
    void releaseMapCoord(int i);

    // Adds the quad a-b-c-d to shape as the textured triangles (a, b, c) and (a, c, d).
    static void addShapeQuad(Shape* shape, const Vector4D& a, const Vector4D& b, const Vector4D& c,
                             const Vector4D& d, const Material* m, bool, const Vector4D* na,
                             const Vector4D* nb, const Vector4D* nc, const Vector4D* nd,
                             const Vector4D* ta, const Vector4D* tb, const Vector4D* tc,
                             const Vector4D* td);

    Vector4D* mapCoords[3] = {nullptr, nullptr, nullptr};
};

}  // namespace velmur
