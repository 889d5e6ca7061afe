#include "building/EditHistory.h"

#include <sstream>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "geometry/Material.h"
#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "scene/Shape3D.h"

namespace velmur {

namespace {

// What a kept mesh costs: its triangles with their own points and normals.
size_t meshBytes(const Shape& mesh) {
    return sizeof(Shape) +
           mesh.triangles.size() * (sizeof(Triangle) + 6 * sizeof(Vector4D) + 4 * sizeof(void*));
}

// The catalog position of a block, as the save files number them.
unsigned int blockId(const BuildingBlock* block) {
    const auto& blocks = BuildingStore::getInstance()->blocks;
    for (size_t id = 0; id < blocks.size(); ++id)
        if (blocks[id] == block) return static_cast<unsigned int>(id);
    return static_cast<unsigned int>(blocks.size());
}

}  // namespace

EditHistory::EditHistory(ObjectBuilt& building, size_t byteLimit)
    : building(building), byteLimit(byteLimit), baseId(nextId++) {
    building.editListener = this;
}

EditHistory::~EditHistory() {
    if (building.editListener == this) building.editListener = nullptr;
}

void EditHistory::editing(const BuildingEdit& edit) {
    // A redo makes its edit again: the step is kept already.
    if (replaying) return;
    // A new edit after undos: the undone steps can no longer be redone.
    while (steps.size() > position) {
        keptBytes -= steps.back().bytes;
        steps.pop_back();
    }
    Step step;
    step.edit = edit;
    step.id = nextId++;
    long long clusterIndex = edit.clusterIndex;
    if (const BuildingVoxel* voxel =
            building.voxels.getDensity(edit.i, edit.j, edit.k, clusterIndex)) {
        step.voxelBlock = voxel->block;
        step.voxelRotation = voxel->rotationCode;
        step.voxelMaterial = voxel->material;
    }
    step.store = building.getClusterStore(edit.clusterIndex);
    if (Shape3D* avatar = building.getAvatar(edit.clusterIndex)) {
        step.hadAvatar = true;
        if (avatar->shape) step.mesh = std::make_unique<Shape>(*avatar->shape);
    }
    step.bytes = sizeof(Step) + (step.mesh ? meshBytes(*step.mesh) : 0);
    keptBytes += step.bytes;
    steps.push_back(std::move(step));
    position = steps.size();
    dropOldestWhileOverLimit();
    if (onStep) onStep(describe(edit));
}

void EditHistory::dropOldestWhileOverLimit() {
    // The step just made always stays, so that it can be undone.
    while (keptBytes > byteLimit && steps.size() > 1) {
        baseId = steps.front().id;
        keptBytes -= steps.front().bytes;
        steps.pop_front();
        --position;
    }
}

bool EditHistory::undo() {
    if (!canUndo()) return false;
    --position;
    restoreBefore(steps[position]);
    if (onStep) onStep("undo");
    return true;
}

bool EditHistory::redo() {
    if (!canRedo()) return false;
    const BuildingEdit& edit = steps[position].edit;
    replaying = true;
    const bool made =
        edit.kind == BuildingEdit::Kind::add
            ? building.addBlockLocal(edit.block, edit.i, edit.j, edit.k,
                                     BuildingVoxel::matricesRotation[edit.rotationCode],
                                     dynamic_cast<const MaterialBase*>(edit.material))
            : building.removeBlockLocal(edit.i, edit.j, edit.k);
    replaying = false;
    if (!made) return false;
    ++position;
    if (onStep) onStep("redo");
    return true;
}

void EditHistory::restoreBefore(const Step& step) {
    const BuildingEdit& edit = step.edit;
    building.setVoxelOnly(edit.i, edit.j, edit.k, step.voxelBlock, step.voxelRotation,
                          step.voxelMaterial);
    building.restoreClusterStore(edit.clusterIndex, step.store);
    if (!step.hadAvatar) {
        building.removeAvatar(edit.clusterIndex);
        return;
    }
    Shape3D* avatar = building.getCreateAvatar(edit.clusterIndex);
    (void)avatar->setShape(step.mesh ? new Shape(*step.mesh) : nullptr);
    building.avatarChanged(edit.clusterIndex);
}

void EditHistory::clear() {
    steps.clear();
    position = 0;
    keptBytes = 0;
    baseId = nextId++;
}

unsigned long long EditHistory::stateId() const {
    return position == 0 ? baseId : steps[position - 1].id;
}

std::string EditHistory::describe(const BuildingEdit& edit) {
    std::ostringstream line;
    if (edit.kind == BuildingEdit::Kind::remove) {
        line << "remove " << edit.i << ' ' << edit.j << ' ' << edit.k;
        return line.str();
    }
    line << "add " << edit.i << ' ' << edit.j << ' ' << edit.k << ' ' << blockId(edit.block) << ' '
         << edit.rotationCode << ' ' << (edit.material ? edit.material->getCode() : 0);
    return line.str();
}

}  // namespace velmur
