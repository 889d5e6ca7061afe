/*
 * Builds and refreshes the building tool's preview objects in the world. The preview shows the
 * block at the hovered cell, an enlarged removal marker, a drag's cells or box, or a paste's clip,
 * and overlays show the selection outline, the symmetry plane and the ground grid.
 * initCurrentAddShape must run first: it creates the preview and the three hidden overlays, and
 * until then the update methods return early. updateTool rebuilds the preview shape, then
 * refreshes its position, the outline and the plane; updateToolPosition also refreshes the ground
 * grid. Every overlay goes through showOverlay, which takes the shape and places it with the
 * building's compound matrix; all shapes are made of boxes from addBox.
 */
#include "editor/AddShapeInteractor.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "world/World.h"

namespace velmur {

const char* AddShapeInteractor::className = "AddShapeInteractor";
const char* AddShapeInteractor::markerProgramName = "Marker";

namespace {

// The removal marker is this much larger than the block it wraps.
constexpr float markerGrowth = 1.1f;

// Appends the faces of the box from low, of that size, to the shape.
void addBox(Shape& shape, const float low[3], const float size[3]) {
    // The cube is scaled per axis through the diagonal entries m[0], m[5] and m[10], then moved to
    // low; copies of its faces are added, so the temporary cube is freed on return.
    std::unique_ptr<Shape> cube(Shape::generateCube());
    Matrix4D m = Matrix4D::getI4();
    for (int axis = 0; axis < 3; ++axis) m.m[5 * axis] = size[axis];
    m.setPosition(low[0], low[1], low[2]);
    cube->transform(m);
    for (Triangle* face : cube->triangles) shape.addTriangle(new Triangle(*face));
}

}  // namespace

// Nothing is added to the world unless "Multi" and the world exist; the marker program is
// optional.
bool AddShapeInteractor::initCurrentAddShape() {
    initBuildingBlock();
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    auto* multi = manager ? static_cast<ShaderProgramBase*>(manager->getProgram("Multi")) : nullptr;
    if (!multi || !world) return false;
    // A preview drawn like a block could not be told from one: the marker program draws it
    // translucent and lighter, in the blended pass after the building.
    auto* marker = static_cast<ShaderProgramBase*>(manager->getProgram(markerProgramName));
    ShaderProgramBase* program = marker ? marker : multi;
    world->initializeShaderProgram(program);
    tool = new Shape3D();
    // The world's picking must go through the preview to the building behind it.
    tool->pickable = false;
    if (marker) tool->elementType = IObject3D::elementBlended;
    tool->setShaderProgram(program);
    tool->getMatrixObjectChange()->setI4();
    tool->changeMatrixObject();
    world->addElement(tool);
    // The overlays share the preview's program and blending, and start hidden until a selection,
    // symmetry or ground needs them.
    outline = addOverlay(program, marker != nullptr);
    mirrorPlane = addOverlay(program, marker != nullptr);
    groundGrid = addOverlay(program, marker != nullptr);
    // Draws the first preview at once, so it exists before the first move.
    updateTool();
    return true;
}

Shape3D* AddShapeInteractor::addOverlay(ShaderProgramBase* program, bool blended) {
    auto* overlay = new Shape3D();
    overlay->pickable = false;
    if (blended) overlay->elementType = IObject3D::elementBlended;
    overlay->setShaderProgram(program);
    overlay->hide();
    world->addElement(overlay);
    return overlay;
}

// Moves the cell centre (0.5, 0.5, 0.5) to the origin, rotates, then moves it back, so a rotated
// block stays inside its own cell.
Matrix4D AddShapeInteractor::getToolShapeMatrix() const {
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(-0.5f, -0.5f, -0.5f);
    m = rotation * m;
    // Enlarged about the cell centre, so that the marker wraps the block on every side.
    if (suppressMode) {
        Matrix4D growth = Matrix4D::getI4();
        // A corner at -0.5 becomes -0.55, so after the shift back it lies 0.05 outside the cell on
        // every side: the same margin createDragShape uses.
        growth.enlarge(markerGrowth);
        m = growth * m;
    }
    m.translate3D(Vector4D(0.5f, 0.5f, 0.5f, 0.0f));
    return m;
}

Shape* AddShapeInteractor::createDragShape() const {
    const CellDrag& drag = getDrag();
    // Without a building, one cell is one unit.
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    // A removal wraps the cells it takes, as the single marker does.
    const float margin = suppressMode ? 0.05f : 0.0f;
    auto* shape = new Shape();
    const auto addCells = [&](const CellDrag::Cell& low, const CellDrag::Cell& sides) {
        float from[3], size[3];
        for (int k = 0; k < 3; ++k) {
            // Example: low cell 2, margin 0.05, scale 1 gives from 1.95, and one cell gives size
            // 1.1.
            from[k] = (low[k] - margin) * scale;
            size[k] = (sides[k] + 2 * margin) * scale;
        }
        addBox(*shape, from, size);
    };
    if (drag.span() == CellDrag::Span::line) {
        for (const CellDrag::Cell& cell : drag.cells()) addCells(cell, {1, 1, 1});
    } else {
        // The box's outer surface: its size costs nothing to draw.
        CellDrag::Cell low, high;
        drag.bounds(low, high);
        addCells(low, drag.sides());
    }
    return shape;
}

bool AddShapeInteractor::updateTool() {
    // Returns true when there is nothing to show; false only when the preview refuses the shape.
    if (!buildingBlock || !tool) return true;
    // A paste takes precedence over a drag, and a drag over the single block.
    Shape* shape = isPasting()          ? createClipShape(*getClipboard())
                   : getDrag().active() ? createDragShape()
                                        : buildingBlock->createShape();
    if (!shape) return true;
    // A paste shows its blocks in their own colours.
    if (!isPasting())
        shape->setMaterial(suppressMode && getTool() != Tool::paint ? materials[0]
                                                                    : materials[materialIndex]);
    // Only the single block is rotated about its cell; drag and clip shapes are already built in
    // the building's coordinates.
    if (!getDrag().active() && !isPasting()) shape->transform(getToolShapeMatrix());
    // On success the shape is not deleted here: the preview keeps it.
    if (!tool->setShape(shape)) {
        delete shape;
        return false;
    }
    tool->make();
    updateToolPosition();
    updateOutline();
    updateMirrorPlane();
    return true;
}

Shape* AddShapeInteractor::createClipShape(const BuildingClip& clip) const {
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    // Cells outside the clip count as empty, so faces on the clip's border are kept; a cube is a
    // non-empty cell of block 0.
    const auto isCube = [&clip](int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= clip.sizeX() || y >= clip.sizeY() || z >= clip.sizeZ())
            return false;
        const ClipCell& cell = clip.at(x, y, z);
        return !cell.isEmpty() && cell.block == 0;
    };
    // One unit shape per block and orientation, about the centre of the cell at the origin.
    std::map<std::pair<int, int>, std::unique_ptr<Shape>> units;
    auto* shape = new Shape();
    for (int z = 0; z < clip.sizeZ(); ++z)
        for (int y = 0; y < clip.sizeY(); ++y)
            for (int x = 0; x < clip.sizeX(); ++x) {
                const ClipCell& cell = clip.at(x, y, z);
                if (cell.isEmpty()) continue;
                // The first cell of each (block, rotation) pair builds the unit; later cells reuse
                // it.
                std::unique_ptr<Shape>& unit = units[{cell.block, cell.rotation}];
                if (!unit) {
                    const BuildingBlock* block =
                        BuildingStore::getInstance()->getBuildingBlock(cell.block);
                    unit.reset(block ? block->createShape() : nullptr);
                    // A block the store does not give is skipped; its entry stays empty, so each
                    // such cell looks it up again.
                    if (!unit) continue;
                    Matrix4D m = Matrix4D::getI4();
                    m.setPosition(-0.5f, -0.5f, -0.5f);
                    // The rotation code is taken modulo rotationCount before indexing the
                    // matrices.
                    m = BuildingVoxel::matricesRotation[cell.rotation %
                                                        BuildingVoxel::rotationCount] *
                        m;
                    m.translate3D(Vector4D(0.5f, 0.5f, 0.5f, 0.0f));
                    unit->transform(m);
                }
                const Material* material =
                    MaterialManager::getInstance()->getMaterialByCode(cell.colour);
                Matrix4D place = Matrix4D::getI4();
                // Scales the unit by the building's scale and moves it to the cell's corner.
                place.enlarge(scale);
                place.setPosition(x * scale, y * scale, z * scale);
                for (const Triangle* face : unit->triangles) {
                    // A face on the cell's side towards a neighbouring cube is never seen.
                    const Vector4D n = face->getNormal();
                    const Vector4D c = face->getIsoBaryCenter();
                    const float normal[3] = {n.x, n.y, n.z}, centre[3] = {c.x, c.y, c.z};
                    bool hidden = false;
                    for (int k = 0; k < 3 && !hidden; ++k) {
                        // Only a face whose normal is within 0.99 of an axis, with its centre on
                        // the cell's side plane (0 or 1, within 1e-4), can be hidden. Example:
                        // normal +x, centre x = 1 in cell (3,0,0) checks cell (4,0,0).
                        const int step = normal[k] > 0.99f ? 1 : (normal[k] < -0.99f ? -1 : 0);
                        if (step == 0 || std::fabs(centre[k] - (step > 0 ? 1.0f : 0.0f)) > 1e-4f)
                            continue;
                        int next[3] = {x, y, z};
                        next[k] += step;
                        hidden = isCube(next[0], next[1], next[2]);
                    }
                    if (hidden) continue;
                    auto* copy = new Triangle(*face);
                    copy->transform(place);
                    copy->material = material;
                    shape->addTriangle(copy);
                }
            }
    return shape;
}

Shape* AddShapeInteractor::createOutlineShape(const CellDrag::Cell& low,
                                              const CellDrag::Cell& high) const {
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    // Bar thickness, in cells before scaling.
    constexpr float bar = 0.06f;
    const float from[3] = {low[0] * scale, low[1] * scale, low[2] * scale};
    // high is inclusive: low = high = (0,0,0) at scale 1 gives a box from 0 to 1.
    const float to[3] = {(high[0] + 1) * scale, (high[1] + 1) * scale, (high[2] + 1) * scale};
    auto* shape = new Shape();
    // Along each axis, four bars at the box's corners across the other two.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            float lo[3], size[3];
            lo[axis] = from[axis];
            size[axis] = to[axis] - from[axis];
            // Corner bits choose the low or high side on each of the other two axes; each bar is
            // centred on its edge.
            lo[u] = ((corner & 1) ? to[u] : from[u]) - bar / 2;
            lo[v] = ((corner & 2) ? to[v] : from[v]) - bar / 2;
            size[u] = size[v] = bar;
            addBox(*shape, lo, size);
        }
    }
    return shape;
}

void AddShapeInteractor::updateOutline() {
    if (!outline) return;
    if (!hasSelection()) {
        outline->hide();
        return;
    }
    CellDrag::Cell low, high;
    selectionBox(low, high);
    // In the palette's dark colour: a lighter green over green would hardly show.
    showOverlay(outline, createOutlineShape(low, high), materials[2]);
}

void AddShapeInteractor::showOverlay(Shape3D* overlay, Shape* shape, const Material* material) {
    shape->setMaterial(material);
    // A shape the overlay refuses is deleted here.
    if (!overlay->setShape(shape)) {
        delete shape;
        return;
    }
    overlay->make();
    // In the building's own cells, as the building is placed.
    const IObject3D* placed = getBuilding() ? getBuilding()->compound : nullptr;
    *overlay->getMatrixObjectChange() =
        placed && placed->matrixObject ? *placed->matrixObject : Matrix4D::getI4();
    overlay->changeMatrixObject();
    overlay->show();
}

void AddShapeInteractor::updateMirrorPlane() {
    if (!mirrorPlane) return;
    const Symmetry& mirror = getSymmetry();
    if (!mirror.on) {
        mirrorPlane->hide();
        return;
    }
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    float from[3], size[3];
    for (int k = 0; k < 3; ++k) {
        const bool across = k == mirror.axis;
        // Example: axis 0 and plane2 = 7 give from 3.49 and size 0.02, a thin slab centred at 3.5;
        // the other two axes span around ± 24 cells.
        size[k] = (across ? 0.02f : 2.0f * mirrorPlaneReach) * scale;
        from[k] = (across ? mirror.plane2 * 0.5f - 0.01f
                          : static_cast<float>(mirror.around[k] - mirrorPlaneReach)) *
                  scale;
    }
    auto* plane = new Shape();
    addBox(*plane, from, size);
    showOverlay(mirrorPlane, plane, materials[1]);
}

bool AddShapeInteractor::release(IObject3D* object, const Triangle* triangle,
                                 const Vector4D* origin, const Vector4D* direction) {
    // The edit comes first, so the pick below sees the building as it now is.
    const bool changed = BuildingInteractor::release(object, triangle, origin, direction);
    if (world && origin && direction) {
        Triangle face;
        IObject3D* picked = world->pickObject(*origin, *direction, face);
        // A miss passes no face.
        move(picked, picked ? &face : nullptr, origin, direction);
    }
    return changed;
}

void AddShapeInteractor::updateGroundGrid() {
    if (!groundGrid) return;
    const Ground g = ground();
    // The grid is rebuilt only when the ground differs from the one last drawn; otherwise it is
    // only shown again.
    if (groundDrawn && g == drawnGround) {
        groundGrid->show();
        return;
    }
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    constexpr float bar = 0.03f;
    auto* shape = new Shape();
    const auto addBar = [&](float x, float z, float sx, float sz) {
        // Each bar lies flat at height g.y, 0.001 cell thick.
        const float from[3] = {x * scale, g.y * scale, z * scale};
        const float size[3] = {sx * scale, 0.001f * scale, sz * scale};
        addBox(*shape, from, size);
    };
    const float width = static_cast<float>(g.high[0] - g.low[0]);
    const float depth = static_cast<float>(g.high[1] - g.low[1]);
    // Bounds are inclusive: low 0 and high 4 give five lines, each 4 cells long.
    for (int x = g.low[0]; x <= g.high[0]; ++x)
        addBar(x - bar / 2, static_cast<float>(g.low[1]), bar, depth);
    for (int z = g.low[1]; z <= g.high[1]; ++z)
        addBar(static_cast<float>(g.low[0]), z - bar / 2, width, bar);
    showOverlay(groundGrid, shape, materials[0]);
    // Stored only after the new shape is shown, so the next call can reuse it.
    drawnGround = g;
    groundDrawn = true;
}

bool AddShapeInteractor::updateToolPosition() {
    if (!tool) return true;
    // Runs on every position update, so the grid follows a ground that changes as the cursor
    // moves.
    updateGroundGrid();
    *tool->getMatrixObjectChange() = toolMatrix;
    tool->changeMatrixObject();
    // Off the building there is no cell to show: the marker is not drawn, but for a drag.
    if (toolPlaced || getDrag().active())
        tool->show();
    else
        tool->hide();
    return true;
}

}  // namespace velmur
