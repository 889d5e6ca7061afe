/*
 * Default createShape: a new Shape filled by the subclass's includeShape with a null material.
 */
#include "geometry/GeometryTemplate.h"

#include "geometry/Shape.h"

namespace velmur {

const char* GeometryTemplate::className = "GeometryTemplate";

Shape* GeometryTemplate::createShape() const {
    auto* shape = new Shape();
    includeShape(shape, nullptr);
    return shape;
}

}  // namespace velmur
