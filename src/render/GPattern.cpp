/*
 * Fills one interleaved vertex record from vectors and plain values. setPoint and setNormal copy
 * only x, y and z, dropping the fourth component, and dump prints every field except the texture
 * coordinates.
 */
#include "render/GPattern.h"

#include <iostream>

#include "math/Vector4D.h"

namespace velmur {

void GPattern::setPoint(const Vector4D& point) {
    x = point.x;
    y = point.y;
    z = point.z;
}

void GPattern::setNormal(const Vector4D& normal) {
    nx = normal.x;
    ny = normal.y;
    nz = normal.z;
}

void GPattern::setUV(float newU, float newV) {
    u = newU;
    v = newV;
}

void GPattern::setMaterialCode(int code) { materialCode = code; }

void GPattern::dump() const {
    std::cout << "x: " << x << " y: " << y << " z: " << z << std::endl;
    std::cout << "nx: " << nx << " ny: " << ny << " nz: " << nz << std::endl;
    std::cout << "materialCode: " << materialCode << std::endl;
}

}  // namespace velmur
