#include "scene/Frustum.h"

namespace velmur {

bool Frustum::canSee(const Vector4D& low, const Vector4D& high, const Matrix4D& placement) const {
    if (everything) return true;
    const Matrix4D m = toClip * placement;
    // One bit per side of the clip cube (x < -w, x > w, y < -w, …) that every corner lies beyond.
    unsigned int beyondAll = 0x3f;
    for (int corner = 0; corner < 8 && beyondAll != 0; ++corner) {
        const Vector4D p(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                         corner & 4 ? high.z : low.z, 1.0f);
        const Vector4D c = m * p;
        unsigned int beyond = 0;
        if (c.x < -c.w) beyond |= 1;
        if (c.x > c.w) beyond |= 2;
        if (c.y < -c.w) beyond |= 4;
        if (c.y > c.w) beyond |= 8;
        if (c.z < -c.w) beyond |= 16;
        if (c.z > c.w) beyond |= 32;
        beyondAll &= beyond;
    }
    return beyondAll == 0;
}

}  // namespace velmur
