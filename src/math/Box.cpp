/*
 * Corners are sorted component by component on construction, so isIn needs only min ≤ p ≤ max on
 * x, y and z.
 */
#include "math/Box.h"

namespace velmur {

Box::Box(Vector4D a, Vector4D b) : min(a), max(a) {
    min.minimize(b);
    max.maximize(b);
}

bool Box::isIn(const Vector4D& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
           p.z <= max.z;
}

}  // namespace velmur
