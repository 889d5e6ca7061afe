/*
 * Drives the view from the mouse: press records a pivot and a pan depth, follow turns each cursor
 * step into an orbit or a pan, release ends the drag, and zoom scales the distance to the point
 * under the cursor. Pivots and zoom targets come from the world's pick, where the ray meets the
 * plane of the hit face. Without a pick they fall back to the middle of the pickable objects'
 * bounds, or to a point aheadDistance in front of the eye. Every change goes through changeView,
 * which stores the matrix and refreshes the eye's position at once; shaders get it at World's next
 * update.
 */
#include "world/MouseCamera.h"

#include <cmath>

#include "geometry/Triangle.h"
#include "scene/IObject3D.h"
#include "world/World.h"

namespace velmur {

namespace {

// Identity with its translation set, used to move the pivot to the origin and back.
Matrix4D translation(float x, float y, float z) {
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(x, y, z);
    return m;
}

}  // namespace

void MouseCamera::press(World& world, int x, int y, Drag kind) {
    // A point behind the eye (the pick follows its line both ways) would swing the view away.
    if (!pickedPoint(world, x, y, centre) || depthOf(world.getView(), centre) <= world.near)
        centre = sceneCentre(world);
    const float depth = depthOf(world.getView(), centre);
    // Pans keep the depth measured at press, so the grabbed depth tracks the cursor for the whole
    // drag.
    panDepth = depth > world.near ? depth : aheadDistance;
    drag = kind;
    lastX = x;
    lastY = y;
    moved = false;
}

bool MouseCamera::follow(World& world, double x, double y) {
    if (drag == Drag::none) return false;
    const double dx = x - lastX;
    const double dy = y - lastY;
    lastX = x;
    lastY = y;
    // Still counts as a live drag even though nothing changed.
    if (dx == 0.0 && dy == 0.0) return true;
    const Matrix4D& view = world.getView();
    if (drag == Drag::orbit) {
        changeView(world, orbited(view, centre, static_cast<float>(dx) * radiansPerPixel,
                                  static_cast<float>(dy) * radiansPerPixel));
    } else {
        // panned divides by width and height.
        if (world.width <= 0 || world.height <= 0) return true;
        changeView(world, panned(view, world.getProjection(), world.width, world.height, panDepth,
                                 dx, dy));
    }
    moved = true;
    return true;
}

bool MouseCamera::release() {
    // A press and release without motion reports false.
    const bool wasMoved = drag != Drag::none && moved;
    drag = Drag::none;
    moved = false;
    return wasMoved;
}

void MouseCamera::zoom(World& world, int x, int y, double steps) {
    const Matrix4D view = world.getView();
    Vector4D target;
    if (!pickedPoint(world, x, y, target) || depthOf(view, target) <= world.near) {
        // Over empty space the wheel moves as far as it would over the scene's centre.
        Vector4D origin, direction, up;
        if (!world.computePick(x, y, origin, direction, up)) return;
        // The view-space depth gained per unit along the ray; zero or negative means the ray never
        // goes forward.
        const float depthPerUnit = -(view * direction).z;
        if (depthPerUnit <= 0.0f) return;
        // Solves depth(origin + direction·s) = depth of the scene centre for s, assuming origin
        // sits at the eye.
        target = origin + direction * (depthOf(view, sceneCentre(world)) / depthPerUnit);
        target.w = 1.0f;
    }
    changeView(world, zoomed(view, target, steps));
}

Matrix4D MouseCamera::orbited(const Matrix4D& view, const Vector4D& centre, float yaw,
                              float pitch) {
    // The yaw acts in world space (on the right), the pitch in camera space (on the left): the
    // camera's horizontal axis keeps its height, and the centre's camera coordinates are kept.
    const Matrix4D yawed = view * translation(centre.x, centre.y, centre.z) * Matrix4D::getRy(yaw) *
                           translation(-centre.x, -centre.y, -centre.z);
    // The centre in camera coordinates, the point the pitch turns about.
    const Vector4D c = view * Vector4D(centre.x, centre.y, centre.z, 1.0f);
    return translation(c.x, c.y, c.z) * Matrix4D::getRx(pitch) * translation(-c.x, -c.y, -c.z) *
           yawed;
}

Matrix4D MouseCamera::panned(const Matrix4D& view, const Matrix4D& projection, int width,
                             int height, float depth, double dx, double dy) {
    // A camera-space shift s at depth d moves a point by s × scale / d half-screens.
    const double shiftX = dx * 2.0 * depth / (width * double(projection.m[0]));
    const double shiftY = -dy * 2.0 * depth / (height * double(projection.m[5]));
    Matrix4D result = view;
    result.translate3D(Vector4D(float(shiftX), float(shiftY), 0.0f, 0.0f));
    return result;
}

Matrix4D MouseCamera::zoomed(const Matrix4D& view, const Vector4D& target, double steps) {
    const Vector4D t = view * Vector4D(target.x, target.y, target.z, 1.0f);
    // Example: steps 1 gives kept 0.8; steps -1 gives 1.25.
    const float kept = static_cast<float>(std::pow(double(zoomPerStep), steps));
    Matrix4D result = view;
    // Shifting by t·(kept−1) in camera space puts the target at kept·t: from z −10 to −8 for one
    // step. All three coordinates scale alike, so its pixel is unchanged.
    result.translate3D(Vector4D(t.x * (kept - 1.0f), t.y * (kept - 1.0f), t.z * (kept - 1.0f), 0));
    return result;
}

float MouseCamera::depthOf(const Matrix4D& view, const Vector4D& point) {
    // Negated because the eye looks down −z in camera space.
    return -(view * Vector4D(point.x, point.y, point.z, 1.0f)).z;
}

Vector4D MouseCamera::sceneCentre(const World& world) {
    bool found = false;
    Vector4D low, high;
    for (const auto& [name, object] : world.getElements()) {
        // The tool's marker is not pickable: it follows the cursor and must not move the centre.
        if (!object->pickable) continue;
        for (const Vector4D* corner : {&object->worldLimitMin, &object->worldLimitMax}) {
            // The first corner seeds both bounds.
            if (!found) low = high = *corner;
            found = true;
            low.minimize(*corner);
            high.maximize(*corner);
        }
    }
    if (found) {
        const Vector4D centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f,
                              (low.z + high.z) * 0.5f, 1.0f);
        // A centre behind the eye, or closer than near, is skipped.
        if (depthOf(world.getView(), centre) > world.near) return centre;
    }
    const Vector4D ahead(0.0f, 0.0f, -aheadDistance, 1.0f);
    Matrix4D inverse;
    // With no inverse, the camera-space point is returned as it stands.
    if (!world.getView().invert(inverse)) return ahead;
    return inverse * ahead;
}

Vector4D MouseCamera::hitPoint(const Triangle& face, const Vector4D& origin,
                               const Vector4D& direction) {
    const Vector4D normal = face.getNormal();
    const float facing = normal.scal3D(direction);
    // A ray parallel to the face's plane never meets it.
    if (std::fabs(facing) < 1e-12f) return face.getIsoBaryCenter();
    // Solves normal·(origin + direction·along − p0) = 0 for along.
    const float along = normal.scal3D(*face.points[0] - origin) / facing;
    Vector4D point = origin + direction * along;
    // Forced to 1 so the result is a point, whatever w the sum carried.
    point.w = 1.0f;
    return point;
}

bool MouseCamera::pickedPoint(World& world, int x, int y, Vector4D& out) {
    Triangle face;
    Vector4D origin, direction;
    if (world.pickObject(x, y, face, origin, direction) == nullptr) return false;
    out = hitPoint(face, origin, direction);
    return true;
}

void MouseCamera::changeView(World& world, const Matrix4D& view) {
    world.setView(view);
    // Refreshes the eye position and the sky dome now; viewChanged stays set for World::update to
    // pass the view to shaders.
    world.updateCamera();
}

}  // namespace velmur
