/*
 * Adds per-corner texture coordinates to Triangle, handled like its normals: a null source clears
 * a slot, and a set source reuses or allocates it. Orientation reversal and assignment keep the
 * coordinates with their corners, and addShapeQuad builds two such triangles from one quad.
 */
#include "geometry/TriangleTextured.h"

#include <iostream>
#include <utility>

#include "geometry/Shape.h"

namespace velmur {

const char* TriangleTextured::className = "TriangleTextured";

TriangleTextured::TriangleTextured(const Vector4D& a, const Vector4D& b, const Vector4D& c,
                                   const Material* m, const Vector4D* na, const Vector4D* nb,
                                   const Vector4D* nc, const Vector4D* ta, const Vector4D* tb,
                                   const Vector4D* tc)
    : Triangle(a, b, c, m, na, nb, nc) {
    const Vector4D* src[3] = {ta, tb, tc};
    copyMapCoords(src);
}

TriangleTextured::TriangleTextured(const TriangleTextured& other) : Triangle(other) {
    copyMapCoords(other.mapCoords);
}

TriangleTextured& TriangleTextured::operator=(const TriangleTextured& other) {
    // A refused assignment (linked triangle) leaves the coordinates alone too.
    Triangle::operator=(other);
    if (ownership) copyMapCoords(other.mapCoords);
    return *this;
}

// Only the coordinates are freed here; the base destructor then releases the corners and normals.
TriangleTextured::~TriangleTextured() { releaseMapCoords(); }

void TriangleTextured::dump() const {
    Triangle::dump();
    std::cout << "UV" << std::endl;
    for (const auto* uv : mapCoords)
        if (uv) std::cout << *uv << std::endl;
}

void TriangleTextured::reverseOrientation() {
    Triangle::reverseOrientation();
    // The coordinates swap along with corners 1 and 2, so each stays with its corner after the
    // base swap.
    std::swap(mapCoords[1], mapCoords[2]);
}

void TriangleTextured::initializeMapCoords() {
    for (auto& uv : mapCoords) uv = nullptr;
}

void TriangleTextured::copyMapCoords(const Vector4D* const* src) {
    for (int i = 0; i < 3; ++i) {
        if (!src[i])
            releaseMapCoord(i);
        else if (mapCoords[i])
            *mapCoords[i] = *src[i];
        else
            mapCoords[i] = new Vector4D(*src[i]);
    }
}

void TriangleTextured::releaseMapCoords() {
    for (int i = 0; i < 3; ++i) releaseMapCoord(i);
}

void TriangleTextured::releaseMapCoord(int i) {
    delete mapCoords[i];
    mapCoords[i] = nullptr;
}

void TriangleTextured::addShapeQuad(Shape* shape, const Vector4D& a, const Vector4D& b,
                                    const Vector4D& c, const Vector4D& d, const Material* m, bool,
                                    const Vector4D* na, const Vector4D* nb, const Vector4D* nc,
                                    const Vector4D* nd, const Vector4D* ta, const Vector4D* tb,
                                    const Vector4D* tc, const Vector4D* td) {
    if (!shape) return;
    shape->addTriangle(new TriangleTextured(a, b, c, m, na, nb, nc, ta, tb, tc));
    // Both halves share the diagonal a-c, and corners a and c carry the same normal and
    // coordinates in each, so the split leaves no seam. A null shape adds nothing.
    shape->addTriangle(new TriangleTextured(a, c, d, m, na, nc, nd, ta, tc, td));
}

}  // namespace velmur
