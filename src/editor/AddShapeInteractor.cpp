#include "editor/AddShapeInteractor.h"

#include <memory>

#include "building/BuildingBlock.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Shape3D.h"
#include "world/World.h"

namespace velmur {

const char* AddShapeInteractor::className = "AddShapeInteractor";
const char* AddShapeInteractor::markerProgramName = "Marker";

namespace {

// The removal marker is this much larger than the block it wraps.
constexpr float markerGrowth = 1.1f;

}  // namespace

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
    updateTool();
    world->addElement(tool);
    return true;
}

Matrix4D AddShapeInteractor::getToolShapeMatrix() const {
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(-0.5f, -0.5f, -0.5f);
    m = rotation * m;
    // Enlarged about the cell centre, so that the marker wraps the block on every side.
    if (suppressMode) {
        Matrix4D growth = Matrix4D::getI4();
        growth.enlarge(markerGrowth);
        m = growth * m;
    }
    m.translate3D(Vector4D(0.5f, 0.5f, 0.5f, 0.0f));
    return m;
}

Shape* AddShapeInteractor::createDragShape() const {
    const CellDrag& drag = getDrag();
    const float scale = getBuilding() ? getBuilding()->getScale() : 1.0f;
    // A removal wraps the cells it takes, as the single marker does.
    const float margin = suppressMode ? 0.05f : 0.0f;
    auto* shape = new Shape();
    const auto addBox = [&](const CellDrag::Cell& low, const CellDrag::Cell& sides) {
        std::unique_ptr<Shape> cube(Shape::generateCube());
        Matrix4D m = Matrix4D::getI4();
        for (int axis = 0; axis < 3; ++axis) m.m[5 * axis] = (sides[axis] + 2 * margin) * scale;
        m.setPosition((low[0] - margin) * scale, (low[1] - margin) * scale,
                      (low[2] - margin) * scale);
        cube->transform(m);
        for (Triangle* face : cube->triangles) shape->addTriangle(new Triangle(*face));
    };
    if (drag.span() == CellDrag::Span::line) {
        for (const CellDrag::Cell& cell : drag.cells()) addBox(cell, {1, 1, 1});
    } else {
        // The box's outer surface: its size costs nothing to draw.
        CellDrag::Cell low, high;
        drag.bounds(low, high);
        addBox(low, drag.sides());
    }
    return shape;
}

bool AddShapeInteractor::updateTool() {
    if (!buildingBlock || !tool) return true;
    Shape* shape = getDrag().active() ? createDragShape() : buildingBlock->createShape();
    if (!shape) return true;
    shape->setMaterial(suppressMode && getTool() != Tool::paint ? materials[0]
                                                                : materials[materialIndex]);
    if (!getDrag().active()) shape->transform(getToolShapeMatrix());
    if (!tool->setShape(shape)) {
        delete shape;
        return false;
    }
    tool->make();
    updateToolPosition();
    return true;
}

bool AddShapeInteractor::release(IObject3D* object, const Triangle* triangle,
                                 const Vector4D* origin, const Vector4D* direction) {
    const bool changed = BuildingInteractor::release(object, triangle, origin, direction);
    if (world && origin && direction) {
        Triangle face;
        IObject3D* picked = world->pickObject(*origin, *direction, face);
        move(picked, picked ? &face : nullptr, origin, direction);
    }
    return changed;
}

bool AddShapeInteractor::updateToolPosition() {
    if (!tool) return true;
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
