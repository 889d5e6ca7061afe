/*
 * Builds the block panel's small picture of a shape. Each triangle is moved so that the cell's
 * centre sits at the origin, turned by the given rotation, and projected without perspective onto
 * the fixed right and up directions. Faces whose corner order gives a normal pointing away from
 * toEye are dropped. The rest are shaded with an ambient part plus diffuse light from toLight,
 * then stably sorted from far to near, so that painting them in order lets the nearer faces cover
 * the farther ones.
 */
#include "editor/BlockPicture.h"

#include <algorithm>

#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

Vector4D unit(float x, float y, float z) {
    Vector4D v(x, y, z, 0.0f);
    v.normalize3D();
    return v;
}

Vector4D cross(const Vector4D& a, const Vector4D& b) {
    return Vector4D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// Towards the eye, and the picture's right and up directions.
const Vector4D toEye = unit(1.0f, 0.9f, 1.4f);
const Vector4D right = unit(1.4f, 0.0f, -1.0f);
const Vector4D up = cross(toEye, right);
const Vector4D toLight = unit(0.4f, 1.0f, 0.7f);
// A cell's corners lie within half its diagonal of its centre.
constexpr float halfSpan = 0.87f;
constexpr float ambient = 0.35f;

}  // namespace

BlockPicture BlockPicture::of(const Shape& shape, const Matrix4D& rotation) {
    Matrix4D turn = Matrix4D::getI4();
    // The cell spans 0 to 1 on each axis, so it is shifted by -0.5 first, so that the rotation
    // turns it about its centre.
    turn.setPosition(-0.5f, -0.5f, -0.5f);
    turn = rotation * turn;
    struct Placed {
        Face face;
        float depth;
    };
    std::vector<Placed> placed;
    for (const Triangle* triangle : shape.triangles) {
        Vector4D corners[3];
        for (int i = 0; i < 3; ++i) corners[i] = turn * *triangle->points[i];
        Vector4D normal = cross(corners[1] - corners[0], corners[2] - corners[0]);
        normal.normalize3D();
        if (normal.scal3D(toEye) <= 0.0f) continue;
        Placed p;
        p.depth = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // halfSpan is about √3/2, half the diagonal of a unit cell, so any corner lands within
            // [0, 1]: a projection of +0.87 maps to 1 and -0.87 maps to 0.
            p.face.x[i] = 0.5f + corners[i].scal3D(right) / (2.0f * halfSpan);
            p.face.y[i] = 0.5f - corners[i].scal3D(up) / (2.0f * halfSpan);
            // The sum of the three corners orders faces like their mean depth; a smaller value
            // lies farther from the eye and is painted first.
            p.depth += corners[i].scal3D(toEye);
        }
        // A face turned fully away from the light gets the ambient 0.35; a face facing it directly
        // gets 1.
        p.face.light = ambient + (1.0f - ambient) * std::max(0.0f, normal.scal3D(toLight));
        placed.push_back(p);
    }
    // The stable sort keeps faces of equal depth in the shape's own triangle order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    BlockPicture picture;
    for (const Placed& p : placed) picture.faces.push_back(p.face);
    return picture;
}

}  // namespace velmur
