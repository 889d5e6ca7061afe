// Frame drawing of the world: the sky dome, the plain objects, then the blended ones with the
// selection highlight and the beam over them.
#include "render/GLHeaders.h"
#include "scene/Frustum.h"
#include "scene/IObject3D.h"
#include "world/World.h"

namespace velmur {

// Objects that are not cullable are always drawn. An object is skipped when both corners of its
// world box lie farther than `far` from the camera, or when the unit vectors from the camera to
// both corners have a scalar product with `viewDirection` below `angleSinBack`. If either corner
// passes a test, the object is kept.
bool World::shouldDraw(IObject3D* object) const {
    if (!object->cullable) return true;
    Vector4D a = object->worldLimitMin - camera;
    Vector4D b = object->worldLimitMax - camera;
    if (a.norm3D() > far && b.norm3D() > far) return false;
    a.normalize3D();
    b.normalize3D();
    if (a.scal3D(viewDirection) < angleSinBack && b.scal3D(viewDirection) < angleSinBack)
        return false;
    return true;
}

// `blendedToDraw` is emptied at the start of every frame. It then holds only this frame's
// surviving blended objects, which `drawBlended` draws after every opaque one.
void World::draw() {
    blendedToDraw.clear();
    if (skyDome != nullptr) skyDome->draw();
    const Frustum frustum(projection * view);
    for (auto& [name, object] : elements) {
        if (!shouldDraw(object)) continue;
        // Objects of element type 2 are held back rather than drawn, so that they are drawn inside
        // `drawBlended`'s `GL_BLEND` state once everything else is in place.
        if (object->elementType == 2)
            blendedToDraw.push_back(object);
        else
            object->drawVisible(frustum);
    }
    drawBlended();
}

void World::drawPlain() {
    const Frustum frustum(projection * view);
    for (IObject3D* object : plainElements)
        if (shouldDraw(object)) object->drawVisible(frustum);
}

void World::drawBlended() {
    glEnable(GL_BLEND);
    for (IObject3D* object : blendedToDraw) object->draw();
    // The highlight and the beam are drawn only while the selection is not hidden, and last, over
    // the blended objects.
    if (!selectionHidden) {
        if (selectionShown) selection.draw();
        if (beamActive) beam.draw();
    }
    glDisable(GL_BLEND);
}

}  // namespace velmur
