// The editor's view of its building: framed when it does not fit, and kept filling the window
// when the window changes size.
#include <algorithm>
#include <climits>
#include <iostream>

#include "building/ObjectBuilt.h"
#include "editor/ApplicationAddShape.h"
#include "exchange/BuildingFile.h"
#include "scene/Compound3D.h"
#include "world/ViewFraming.h"
#include "world/World.h"

namespace velmur {

namespace {

// The far plane lies this far beyond the farthest corner of a framed building: the fog, which
// begins at 0.7 of the far plane's distance, then reaches no block.
constexpr float reachMargin = 1.5f;

}  // namespace

bool ApplicationAddShape::buildingCorners(float inset, std::vector<Vector4D>& corners) const {
    if (objectBuilt == nullptr || objectBuilt->compound == nullptr) return false;
    int low[3] = {INT_MAX, INT_MAX, INT_MAX}, high[3] = {INT_MIN, INT_MIN, INT_MIN};
    bool any = false;
    BuildingFile::forEachBlock(*objectBuilt, [&](int i, int j, int k, const BuildingVoxel&) {
        const int cell[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], cell[a]);
            high[a] = std::max(high[a], cell[a] + 1);
        }
        any = true;
    });
    if (!any) return false;
    const float s = objectBuilt->getScale();
    corners = ViewFraming::corners(
        objectBuilt->compound->getMatrixObject(),
        Vector4D((low[0] + inset) * s, (low[1] + inset) * s, (low[2] + inset) * s, 1.0f),
        Vector4D((high[0] - inset) * s, (high[1] - inset) * s, (high[2] - inset) * s, 1.0f));
    return true;
}

bool ApplicationAddShape::frameBuilding(bool unlessShown) {
    if (world == nullptr) return false;
    std::vector<Vector4D> corners;
    if (unlessShown) {
        // The box of the blocks' centres holds every centre: in view when its corners are.
        Matrix4D start;
        start.setProjection(viewAngle, static_cast<float>(width) / static_cast<float>(height),
                            viewStart, viewEnd);
        if (!buildingCorners(0.5f, corners) ||
            ViewFraming::shows(Matrix4D::getI4(), start, corners))
            return false;
    }
    if (!buildingCorners(0.0f, corners)) return false;
    const Matrix4D view =
        ViewFraming::framed(world->getView(), world->getProjection(), corners, viewStart);
    world->setView(view);
    world->updateCamera();
    setViewDistance(std::max(viewEnd, reachMargin * ViewFraming::farthest(view, corners)));
    std::cout << "[Information] building framed: eye at " << world->getCamera() << ", far plane at "
              << viewDistance << std::endl;
    return true;
}

bool ApplicationAddShape::viewFrom(ViewSide side) {
    if (world == nullptr || objectBuilt == nullptr || objectBuilt->compound == nullptr)
        return false;
    // The building's own axes: its top is up in its placement.
    Matrix4D turned = objectBuilt->compound->getMatrixObject();
    turned.setPosition(0.0f, 0.0f, 0.0f);
    Matrix4D inverse;
    if (!turned.invert(inverse)) return false;
    constexpr float quarter = 1.5707964f;
    // The eye looks along -z: down -y from the top, along -x from the side.
    const Matrix4D turn = side == ViewSide::top    ? Matrix4D::getRx(quarter)
                          : side == ViewSide::side ? Matrix4D::getRy(-quarter)
                                                   : Matrix4D::getI4();
    world->setView(turn * inverse);
    world->updateCamera();
    (void)frameBuilding(false);
    pointAt(static_cast<int>(cursorX), static_cast<int>(cursorY));
    return true;
}

void ApplicationAddShape::manageResize(GLFWwindow* window, int newWidth, int newHeight) {
    Application3D::manageResize(window, newWidth, newHeight);
    placeStatus();
}

}  // namespace velmur
