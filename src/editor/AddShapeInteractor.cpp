#include "editor/AddShapeInteractor.h"

#include "building/BuildingBlock.h"
#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Shape3D.h"
#include "world/World.h"

namespace velmur {

const char* AddShapeInteractor::className = "AddShapeInteractor";

namespace {

// The removal marker is this much larger than the block it wraps.
constexpr float markerGrowth = 1.1f;

}  // namespace

bool AddShapeInteractor::initCurrentAddShape() {
    initBuildingBlock();
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    auto* program =
        manager ? static_cast<ShaderProgramBase*>(manager->getProgram("Multi")) : nullptr;
    if (!program || !world) return false;
    world->initializeShaderProgram(program);
    tool = new Shape3D();
    // The world's picking must go through the preview to the building behind it.
    tool->pickable = false;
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

bool AddShapeInteractor::updateTool() {
    if (!buildingBlock || !tool) return true;
    Shape* shape = buildingBlock->createShape();
    if (!shape) return true;
    shape->setMaterial(suppressMode ? materials[0] : materials[materialIndex]);
    shape->transform(getToolShapeMatrix());
    if (!tool->setShape(shape)) {
        delete shape;
        return false;
    }
    tool->make();
    updateToolPosition();
    return true;
}

bool AddShapeInteractor::updateToolPosition() {
    if (!tool) return true;
    *tool->getMatrixObjectChange() = toolMatrix;
    tool->changeMatrixObject();
    return true;
}

}  // namespace velmur
