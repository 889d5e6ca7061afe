#include "building/BuildingInteractor.h"

#include <iostream>
#include <sstream>

#include "building/BuildingBlock.h"
#include "building/BuildingDocument.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Triangle.h"
#include "math/Vector4D.h"
#include "scene/Compound3D.h"
#include "scene/IObject3D.h"

namespace velmur {

const char* BuildingInteractor::className = "BuildingInteractor";

namespace {

constexpr float quarterTurn = 1.5707964f;

}  // namespace

BuildingInteractor::BuildingInteractor() {
    MaterialManager* manager = MaterialManager::getInstance();
    // Each name extends the previous one: "0", "01", "012".
    std::ostringstream names;
    for (unsigned int n = 0; n < materialCount; ++n) {
        names << n;
        auto* material = new MaterialBase(names.str());
        material->setCode(n);
        if (manager->addMaterial(names.str(), material)) {
            materials[n] = material;
            continue;
        }
        // An earlier tool registered the palette already: share it rather than leak a copy.
        delete material;
        materials[n] = dynamic_cast<MaterialBase*>(manager->getMaterial(names.str()));
    }
}

void BuildingInteractor::setBuilding(ObjectBuilt* edited) {
    if (building != nullptr) removeElement(building->compound);
    building = edited;
    document = nullptr;
    if (building != nullptr) addElement(building->compound, building);
}

void BuildingInteractor::setDocument(BuildingDocument* edited) {
    setBuilding(edited ? &edited->building() : nullptr);
    document = edited;
}

bool BuildingInteractor::releaseThroughDocument(ObjectBuilt& edited, const Triangle& triangle,
                                                const Vector4D& origin, const Vector4D& direction) {
    Vector4D base, normal;
    if (!edited.canChangeVoxel(triangle, origin, direction, base, normal)) return false;
    int cell[3];
    if (suppressMode) {
        edited.getCell(base, cell);
        return document->apply(BuildingCommand::remove(cell[0], cell[1], cell[2]));
    }
    edited.getCell(base + normal, cell);
    unsigned int code = BuildingVoxel::getRotationCodeFromMatrix(rotation);
    if (code >= BuildingVoxel::rotationCount) {
        std::cout << "[Error] Add Voxel rotation matrix is not consistent" << std::endl;
        code = 0;
    }
    const MaterialBase* material = materials[materialIndex];
    if (!material) return false;
    // The document uploads the changed cluster with the next frame.
    return document->apply(BuildingCommand::add(cell[0], cell[1], cell[2], buildingBlock->id, code,
                                                material->getCode()));
}

ObjectBuilt* BuildingInteractor::buildingPicked(const IObject3D* object) const {
    return building != nullptr && object != nullptr && object == building->compound ? building
                                                                                    : nullptr;
}

void BuildingInteractor::initBuildingBlock() {
    if (!BuildingStore::getInstance()->blocks.empty()) selectBlock(0);
}

void BuildingInteractor::selectBlock(unsigned int index) {
    blockIndex = index;
    buildingBlock = BuildingStore::getInstance()->getBuildingBlock(index);
}

bool BuildingInteractor::release(IObject3D* object, const Triangle* triangle,
                                 const Vector4D* origin, const Vector4D* direction) {
    ObjectBuilt* edited = buildingPicked(object);
    if (!edited || !buildingBlock || !triangle || !origin || !direction) return false;
    if (document) return releaseThroughDocument(*edited, *triangle, *origin, *direction);
    const bool changed = suppressMode
                             ? edited->removeBlock(*triangle, *origin, *direction)
                             : edited->addBlock(buildingBlock, rotation, *triangle, *origin,
                                                *direction, materials[materialIndex]);
    // Nothing to show again when the click changed nothing.
    if (changed && !edited->refreshCompound())
        std::cout << "[ERROR] building meshes not refreshed after an edit" << std::endl;
    return changed;
}

bool BuildingInteractor::move(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                              const Vector4D* direction) {
    ObjectBuilt* picked = buildingPicked(object);
    Vector4D base, normal;
    toolPlaced = picked && buildingBlock && triangle && origin && direction &&
                 picked->canChangeVoxel(*triangle, *origin, *direction, base, normal);
    if (toolPlaced) {
        pickBase = base;
        pickNormal = normal;
        pickMatrix = object->matrixObject ? *object->matrixObject : Matrix4D::getI4();
    }
    placeTool();
    return toolPlaced;
}

void BuildingInteractor::placeTool() {
    if (toolPlaced) {
        toolMatrix = pickMatrix;
        // The marker shows the cell a release would change.
        Vector4D base = suppressMode ? pickBase : pickBase + pickNormal;
        base.w = 1.0f;
        const Vector4D corner = toolMatrix * base;
        toolMatrix.setPosition(corner.x, corner.y, corner.z);
    }
    updateToolPosition();
}

bool BuildingInteractor::getTargetCell(int cell[3]) const {
    if (!toolPlaced || building == nullptr) return false;
    building->getCell(suppressMode ? pickBase : pickBase + pickNormal, cell);
    return true;
}

bool BuildingInteractor::rot(IObject3D* object, const Triangle*, float amount) {
    if (object || amount == 0.0f) return false;
    const float angle = amount < 0.0f ? -quarterTurn : quarterTurn;
    switch (rotationAxis) {
        case 0:
            rotation.rotX(angle);
            break;
        case 1:
            rotation.rotY(angle);
            break;
        case 2:
            rotation.rotZ(angle);
            break;
        default:
            break;
    }
    updateTool();
    return true;
}

bool BuildingInteractor::increase(IObject3D* object, const Triangle*, const Vector4D*,
                                  const Vector4D*) {
    const auto count = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    if (object || count == 0) return false;
    selectBlock((blockIndex + 1) % count);
    updateTool();
    return true;
}

bool BuildingInteractor::decrease(IObject3D* object, const Triangle*, const Vector4D*,
                                  const Vector4D*) {
    const auto count = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    if (object || count == 0) return false;
    selectBlock(blockIndex == 0 ? count - 1 : blockIndex - 1);
    updateTool();
    return true;
}

bool BuildingInteractor::suppress(IObject3D*, const Triangle*, const Vector4D*, const Vector4D*) {
    suppressMode = true;
    updateTool();
    placeTool();
    return false;
}

bool BuildingInteractor::add(IObject3D*, const Triangle*, const Vector4D*, const Vector4D*) {
    suppressMode = false;
    updateTool();
    placeTool();
    return false;
}

bool BuildingInteractor::drag(IObject3D*, const Triangle*, const Vector4D*) { return false; }

bool BuildingInteractor::increaseMaterial() {
    materialIndex = (materialIndex + 1) % materialCount;
    updateTool();
    return true;
}

bool BuildingInteractor::decreaseMaterial() {
    materialIndex = materialIndex == 0 ? materialCount - 1 : materialIndex - 1;
    updateTool();
    return true;
}

}  // namespace velmur
