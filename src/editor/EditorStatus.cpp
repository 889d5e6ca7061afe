#include "editor/EditorStatus.h"

#include <sstream>

#include "building/BuildingBlock.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "editor/AddShapeInteractor.h"
#include "editor/ApplicationAddShape.h"
#include "geometry/MaterialBase.h"

namespace velmur {

EditorStatus EditorStatus::of(const ApplicationAddShape& app) {
    EditorStatus status;
    const auto* tool = static_cast<const AddShapeInteractor*>(app.interactor);
    if (tool != nullptr) {
        status.removal = tool->suppressMode;
        const BuildingBlock* block = tool->buildingBlock;
        status.shape = block == nullptr      ? "no block"
                       : block->name.empty() ? "block " + std::to_string(block->id)
                                             : block->name;
        status.axis = tool->getRotationAxis();
        status.orientation = BuildingVoxel::getRotationCodeFromMatrix(tool->rotation);
        const MaterialBase* material = tool->materials[tool->materialIndex];
        status.material = material != nullptr ? material->getCode() : tool->materialIndex;
        status.hasCell = tool->getTargetCell(status.cell);
    }
    status.colour = app.colors[status.material % ApplicationAddShape::colorCount];
    if (app.objectBuilt != nullptr) status.blocks = app.objectBuilt->getBlockCount();
    const std::string path = app.saveName();
    status.file = path.substr(path.find_last_of('/') + 1);
    status.unsaved = app.unsavedEdits;
    return status;
}

std::string EditorStatus::beforeSwatch() const {
    std::ostringstream line;
    line << (removal ? "removal" : "adding") << " | " << shape << " | axis "
         << static_cast<char>('x' + (axis >= 0 && axis < 3 ? axis : 0)) << ", orientation "
         << orientation << " | material " << material << " ";
    return line.str();
}

int EditorStatus::swatchColumn() const { return static_cast<int>(beforeSwatch().size()); }

std::string EditorStatus::text() const {
    std::ostringstream line;
    line << beforeSwatch() << std::string(swatchColumns, ' ') << " | cell ";
    if (hasCell)
        line << cell[0] << " " << cell[1] << " " << cell[2];
    else
        line << "-";
    line << " | " << blocks << (blocks == 1 ? " block" : " blocks") << " | " << file
         << (unsaved ? "*" : "");
    return line.str();
}

}  // namespace velmur
