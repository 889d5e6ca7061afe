/*
 * Forwards move and matrix-change events to the followed object's changeMatrixObject, after the
 * base observer has handled them.
 */
#include "scene/Observer3D.h"

#include "scene/IObject3D.h"

namespace velmur {

const char* Observer3D::className = "Observer3D";

void Observer3D::onNotify(Object* source, int event) {
    Observer::onNotify(source, event);
    if ((event == eventMoved || event == eventMatrixChanged) && object != nullptr)
        object->changeMatrixObject();
}

}  // namespace velmur
