// Picking: a window pixel becomes a world ray, the ray picks the nearest face of the pickable
// objects; the picked face is highlighted and a laser beam follows the ray.
#include <iostream>
#include <vector>

#include "geometry/Cylinder.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "scene/IObject3D.h"
#include "world/IInteractor.h"
#include "world/World.h"

namespace velmur {

// The pixel is mapped to normalized device coordinates, with y flipped so the top row is +1.
// Dividing by the projection's `m[0]` and `m[5]` undoes the perspective scale, giving a view-space
// ray from the eye at z = -1. The inverse view then carries the origin, direction and up into
// world space. If the view cannot be inverted, the outputs keep their view-space values and false
// is returned.
bool World::computePick(int x, int y, Vector4D& origin, Vector4D& direction, Vector4D& up) {
    const float nx = 2.0f * static_cast<float>(x) / static_cast<float>(width) - 1.0f;
    const float ny = -2.0f * static_cast<float>(y) / static_cast<float>(height) + 1.0f;
    // Example: width 800 and x = 600 give nx = 1200/800 - 1 = 0.5. Height 600 and y = 150 give ny
    // = -300/600 + 1 = 0.5.
    direction = Vector4D(nx / projection.m[0], ny / projection.m[5], -1.0f, 0.0f);
    origin = Vector4D(0.0f, 0.0f, 0.0f, 1.0f);
    up = Vector4D(0.0f, 1.0f, 0.0f, 0.0f);
    Matrix4D inverse;
    if (!view.invert(inverse)) {
        std::cout << "[Error] ComputePick in World view not invertible" << std::endl;
        return false;
    }
    origin = inverse * origin;
    // The direction has w = 0, so the inverse's translation does not move it; only then is it
    // normalized.
    direction = inverse * direction;
    direction.normalize3D();
    up = inverse * up;
    if (verbose) std::cout << "Origin: " << origin << " / Direction: " << direction << std::endl;
    return true;
}

// The nearest object is judged by the distance from the origin to the isobarycentre of the face it
// reports, not to the exact hit point. Because the comparison is strict, a tie keeps the earlier
// candidate in name order. With no hit the result is null and `out` is untouched.
IObject3D* World::pickObject(const Vector4D& origin, const Vector4D& direction, Triangle& out) {
    // The coarse bounding meshes choose the candidates; only they pay for the exact faces.
    std::vector<IObject3D*> candidates;
    for (auto& [name, object] : elements) {
        if (!object->pickable || !object->isIntersectingBoundariesLine(origin, direction)) continue;
        candidates.push_back(object);
        if (verbose) std::cout << "Object has been preselected: " << name << std::endl;
    }
    IObject3D* picked = nullptr;
    float best = 0.0f;
    if (!candidateFace) candidateFace = std::make_unique<Triangle>();
    Triangle& face = *candidateFace;
    for (IObject3D* candidate : candidates) {
        if (!candidate->getIntersectingLine(origin, direction, face)) continue;
        const float distance = origin.distance3D(face.getIsoBaryCenter());
        if (picked == nullptr || distance < best) {
            picked = candidate;
            best = distance;
            // A copy is needed because `face` is reused and overwritten by the next candidate.
            out = face;
        }
    }
    return picked;
}

IObject3D* World::pickObject(int x, int y, Triangle& out, Vector4D& origin, Vector4D& direction) {
    Vector4D up;
    if (!computePick(x, y, origin, direction, up)) return nullptr;
    return pickObject(origin, direction, out);
}

IObject3D* World::pickObject(int x, int y) {
    Vector4D origin, direction, up;
    if (!computePick(x, y, origin, direction, up)) return nullptr;
    // `createSelection` must have run first so that `selectionTriangle` exists. A miss clears
    // `selectedObject` but leaves `selectionShown` as it was.
    IObject3D* picked = pickObject(origin, direction, *selectionTriangle);
    selectedObject = picked;
    if (selectedTriangle != nullptr) *selectedTriangle = *selectionTriangle;
    if (picked != nullptr && !selectionHidden) {
        selectionShown = true;
        // The highlight mesh is rebuilt from the shape holding `selectionTriangle`, which now has
        // the picked face.
        selection.make();
    }
    return picked;
}

void World::createSelection() {
    selectedObject = nullptr;
    delete selectedTriangle;
    selectedTriangle = new Triangle();
    selectionTriangle = new Triangle();
    auto* mesh = new Shape();
    mesh->addTriangle(selectionTriangle);
    selection.setShape(mesh);
    selection.setMatriceObjectOwned(new Matrix4D(Matrix4D::getI4()));
    selectionShown = false;
    selectionHidden = true;
}

void World::releaseSelection() {
    delete selectedTriangle;
    selectedTriangle = nullptr;
}

void World::setSelection(IObject3D* object) {
    // An object that is not registered leaves the current selection unchanged.
    for (auto& [name, registered] : elements) {
        if (registered == object) {
            selectedObject = object;
            return;
        }
    }
}

void World::addSelection() {
    if (interactor != nullptr)
        interactor->increase(selectedObject, selectedTriangle, nullptr, nullptr);
}

void World::subtractSelection() {
    if (interactor != nullptr)
        interactor->decrease(selectedObject, selectedTriangle, nullptr, nullptr);
}

void World::deleteSelection() {
    if (interactor == nullptr) return;
    // The selection is cleared only when the interactor reports that the suppression happened.
    if (interactor->suppress(selectedObject, selectedTriangle, nullptr, nullptr))
        selectedObject = nullptr;
}

void World::rotSelection(float angle) {
    if (interactor != nullptr) interactor->rot(selectedObject, selectedTriangle, angle);
}

void World::createBeam() {
    beam.setMatriceObjectOwned(new Matrix4D(Matrix4D::getI4()));
    beamActive = false;
}

void World::moveSelectionBeam(int x, int y) {
    Vector4D origin, direction, up;
    if (!computePick(x, y, origin, direction, up)) return;
    // A little ahead of the eye and below it, so the beam is seen coming from the viewer.
    const auto ahead = static_cast<float>(static_cast<double>(near) + 0.3);
    const Vector4D start = direction * ahead - Vector4D(0.0f, 0.4f, 0.0f, 0.0f) + origin;
    const Vector4D end = direction * far + origin;
    Cylinder cylinder(start, end, 0.05f);
    cylinder.setDivision(5);
    beam.setShape(cylinder.createShape());
    beam.make();
    beamActive = true;
}

}  // namespace velmur
