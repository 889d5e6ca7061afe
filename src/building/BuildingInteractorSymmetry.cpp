// The eyedropper and symmetry of the building tool.
#include <iostream>
#include <memory>

#include "building/BlockOrientation.h"
#include "building/BuildingBlock.h"
#include "building/BuildingInteractor.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

// Reads the block under the cursor itself, at the last pick's cell, not the cell in front of it.
bool BuildingInteractor::pickUpBlock() {
    if (!toolPlaced || building == nullptr) return false;
    int cell[3];
    building->getCell(pickBase, cell);
    const BuildingVoxel* voxel = building->getVoxel(cell[0], cell[1], cell[2]);
    if (voxel == nullptr || voxel->block == nullptr) return false;
    // The modulo keeps the table index in range whatever the stored code is.
    rotation = BuildingVoxel::matricesRotation[voxel->rotationCode % BuildingVoxel::rotationCount];
    // A voxel without a material is taken as code 0.
    const unsigned int code = voxel->material ? voxel->material->getCode() : 0;
    (void)chooseColour(code);
    (void)selectBlock(voxel->block->id);
    std::cout << "[Information] block taken: " << voxel->block->id << ", orientation "
              << voxel->rotationCode << ", material " << code << std::endl;
    return true;
}

// Looks in the three slots first; only when none has the code does the current slot point at the
// manager's material.
bool BuildingInteractor::chooseColour(unsigned int code) {
    for (unsigned int n = 0; n < materialCount; ++n)
        if (materials[n] && materials[n]->getCode() == code) {
            materialIndex = n;
            updateTool();
            return true;
        }
    // Registered materials belong to the manager: the slot only points at another one.
    auto* material =
        dynamic_cast<MaterialBase*>(MaterialManager::getInstance()->getMaterialByCode(code));
    if (material == nullptr) return false;
    materials[materialIndex] = material;
    updateTool();
    return true;
}

bool BuildingInteractor::toggleSymmetry(bool throughFace) {
    if (symmetry.on) {
        symmetry.on = false;
        updateTool();
        std::cout << "[Information] symmetry off" << std::endl;
        return true;
    }
    if (!toolPlaced || building == nullptr) return false;
    const int axis = getRotationAxis();
    int cell[3];
    building->getCell(pickBase, cell);
    symmetry.axis = axis;
    for (int k = 0; k < 3; ++k) symmetry.around[k] = cell[k];
    // plane2 is twice the plane's coordinate: a cell of 3 gives 7, a plane at 3.5 through the
    // block's centre.
    symmetry.plane2 = 2 * cell[axis] + 1;
    if (throughFace) {
        // The picked face's side of the block when it lies across the axis, else the block's
        // upper side.
        const float n[3] = {pickNormal.x, pickNormal.y, pickNormal.z};
        // With a cell of 3, a negative normal gives 6 (a plane at 3), and any other normal gives 8
        // (a plane at 4).
        symmetry.plane2 = 2 * (cell[axis] + (n[axis] < 0.0f ? 0 : 1));
    }
    symmetry.on = true;
    updateTool();
    std::cout << "[Information] symmetry across " << static_cast<char>('x' + axis) << " = "
              << symmetry.plane2 * 0.5 << std::endl;
    return true;
}

BuildingCommand BuildingInteractor::withSymmetry(const BuildingCommand& command) const {
    if (!symmetry.on) return command;
    // Grouping makes the edit and its mirror image a single command, and so a single undo.
    return BuildingCommand::group({command, mirrored(command, symmetry.axis, symmetry.plane2)});
}

BuildingCommand BuildingInteractor::mirrored(const BuildingCommand& command, int axis, int plane2) {
    using Kind = BuildingCommand::Kind;
    BuildingCommand image = command;
    if (command.kind == Kind::group) {
        image.parts.clear();
        for (const BuildingCommand& part : command.parts)
            image.parts.push_back(mirrored(part, axis, plane2));
        return image;
    }
    // Maps a cell to its mirror image: with plane2 = 7, cell 3 stays 3 and cell 2 becomes 4; with
    // plane2 = 6, 2 and 3 swap.
    const auto across = [plane2](int v) { return plane2 - 1 - v; };
    // Pointers let the axis index pick the x, y or z field of each corner.
    int* first[3] = {&image.x0, &image.y0, &image.z0};
    int* second[3] = {&image.x1, &image.y1, &image.z1};
    const auto transform =
        static_cast<BlockOrientation::Transform>(BlockOrientation::mirrorX + axis);
    if (command.kind == Kind::paste && command.clip) {
        auto clip = std::make_shared<BuildingClip>(*command.clip);
        clip->mirror(axis);
        // The clip's lowest corner is the image of its highest cell along the axis.
        *first[axis] = across(*first[axis] + command.clip->size[axis] - 1);
        image.clip = std::move(clip);
        return image;
    }
    *first[axis] = across(*first[axis]);
    *second[axis] = across(*second[axis]);
    // Only kinds that place a block get a new orientation; other kinds keep theirs unchanged.
    if (command.kind == Kind::add || command.kind == Kind::set || command.kind == Kind::fill)
        image.rotation = BlockOrientation::transformed(command.block, command.rotation, transform);
    return image;
}

}  // namespace velmur
