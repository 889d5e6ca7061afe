#pragma once

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

// What a camera sees: the volume that the projection × view matrix maps into the clip cube.
// Answers whether a placed box may show, conservatively: a box is left out only when all its
// corners lie beyond one and the same side of the volume.
class Frustum {
public:
    // Sees everything.
    Frustum() = default;
    explicit Frustum(const Matrix4D& projectionView) : toClip(projectionView), everything(false) {}

    // The box from low to high in object space, placed by placement.
    bool canSee(const Vector4D& low, const Vector4D& high, const Matrix4D& placement) const;

private:
    Matrix4D toClip = Matrix4D::getI4();
    bool everything = true;
};

}  // namespace velmur
