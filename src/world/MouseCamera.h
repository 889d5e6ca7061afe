#pragma once

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

class Triangle;
class World;

// The camera of the mouse: a drag turns the view about a centre (the point of the face under the
// cursor when the drag began, else the centre of the scene) or slides it, and a wheel step moves
// the eye towards the point under the cursor. Like the keyboard's camera, it only changes the
// world's view matrix.
class MouseCamera {
public:
    enum class Drag { none, orbit, pan };

    // Turn of the view per pixel of a drag, in radians.
    static constexpr float radiansPerPixel = 0.005f;
    // Share of its distance the point under the cursor keeps at each wheel step forward.
    static constexpr float zoomPerStep = 0.8f;
    // How far ahead of the eye the camera works when the scene gives it nothing to aim at.
    static constexpr float aheadDistance = 10.0f;

    // Starts a drag with the cursor on pixel (x, y), about the point of the face there or the
    // centre of the scene.
    void press(World& world, int x, int y, Drag kind);
    // Moves the view after the cursor, now at (x, y); false when no drag is on.
    bool follow(World& world, double x, double y);
    // Ends the drag; true when it moved the view.
    bool release();
    Drag dragging() const { return drag; }
    const Vector4D& getCentre() const { return centre; }

    // Steps of the wheel with the cursor on pixel (x, y): forward when positive, back when
    // negative, along the line from the eye through the point under the cursor.
    static void zoom(World& world, int x, int y, double steps);

    // The view turned about centre: by yaw about the world's vertical axis, then by pitch about
    // the camera's horizontal axis. Both keep the centre where it is on the screen, and neither
    // tilts the horizon.
    static Matrix4D orbited(const Matrix4D& view, const Vector4D& centre, float yaw, float pitch);
    // The view slid across the screen so that points at that depth move by (dx, dy) pixels.
    static Matrix4D panned(const Matrix4D& view, const Matrix4D& projection, int width, int height,
                           float depth, double dx, double dy);
    // The view moved along the line from the eye to target, leaving target zoomPerStep^steps of
    // its depth: target stays on its pixel.
    static Matrix4D zoomed(const Matrix4D& view, const Vector4D& target, double steps);

    // The distance of a world point in front of the eye along the viewing direction.
    static float depthOf(const Matrix4D& view, const Vector4D& point);
    // The centre of the bounds of the world's pickable objects when it lies in front of the eye;
    // else the point aheadDistance ahead.
    static Vector4D sceneCentre(const World& world);
    // Where the ray meets the plane of the face; the face's centroid when they are parallel.
    static Vector4D hitPoint(const Triangle& face, const Vector4D& origin,
                             const Vector4D& direction);

private:
    // The point of the face under pixel (x, y); false over empty space.
    static bool pickedPoint(World& world, int x, int y, Vector4D& out);
    static void changeView(World& world, const Matrix4D& view);

    Drag drag = Drag::none;
    double lastX = 0.0;
    double lastY = 0.0;
    Vector4D centre{0.0f, 0.0f, -aheadDistance, 1.0f};
    float panDepth = aheadDistance;
    bool moved = false;
};

}  // namespace velmur
