/*
 * Gathers the editor's state into plain fields and formats them into one status line. of reads the
 * interactor, the building and the application at the moment it is called; text lays the fields
 * out with two blank columns where the caller draws the material's colour, and swatchColumn gives
 * the position of those columns by measuring the same prefix.
 */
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
    // A cast without a runtime check; with no interactor, the tool fields keep their defaults.
    const auto* tool = static_cast<const AddShapeInteractor*>(app.interactor);
    if (tool != nullptr) {
        status.removal = tool->suppressMode;
        const BuildingBlock* block = tool->buildingBlock;
        // A named block shows its name, an unnamed one its id, e.g. "block 7".
        status.shape = block == nullptr      ? "no block"
                       : block->name.empty() ? "block " + std::to_string(block->id)
                                             : block->name;
        status.axis = tool->getRotationAxis();
        status.orientation = BuildingVoxel::getRotationCodeFromMatrix(tool->rotation);
        const MaterialBase* material = tool->materials[tool->materialIndex];
        // The material's code when its slot holds a material, otherwise the slot's index.
        status.material = material != nullptr ? material->getCode() : tool->materialIndex;
        status.hasCell = tool->getTargetCell(status.cell);
        if (tool->getTool() != BuildingInteractor::Tool::single)
            status.tool = BuildingInteractor::toolName(tool->getTool());
        const BuildingInteractor::Symmetry& mirror = tool->getSymmetry();
        if (mirror.on)
            status.tool += std::string(status.tool.empty() ? "" : ", ") + "mirror " +
                           static_cast<char>('x' + mirror.axis);
        const CellDrag& drag = tool->getDrag();
        status.dragging = drag.active();
        if (status.dragging) {
            status.spansLine = drag.span() == CellDrag::Span::line;
            const CellDrag::Cell sides = drag.sides();
            for (int axis = 0; axis < 3; ++axis) status.sides[axis] = sides[axis];
            status.dragCells =
                status.spansLine ? static_cast<long long>(drag.cells().size()) : drag.boxCells();
        }
    }
    if (app.objectBuilt != nullptr) {
        // Without a building, colour and blocks keep their defaults.
        status.colour = app.objectBuilt->getPalette().colour(status.material);
        status.blocks = app.objectBuilt->getBlockCount();
    }
    const std::string path = app.saveName();
    // Keeps what follows the last '/'; when there is none, find_last_of gives npos and npos + 1
    // wraps to 0, so the whole name is kept.
    status.file = path.substr(path.find_last_of('/') + 1);
    status.unsaved = app.unsavedEdits;
    return status;
}

std::string EditorStatus::beforeSwatch() const {
    std::ostringstream line;
    if (!tool.empty()) line << tool << ", ";
    line << (removal ? "removal" : "adding") << " | " << shape << " | axis "
         << static_cast<char>('x' + (axis >= 0 && axis < 3 ? axis : 0)) << ", orientation "
         << orientation << " | material " << material << " ";
    return line.str();
}

// text() puts the blank columns right after beforeSwatch(), so the prefix's length is the swatch's
// first column.
int EditorStatus::swatchColumn() const { return static_cast<int>(beforeSwatch().size()); }

std::string EditorStatus::text() const {
    std::ostringstream text;
    text << beforeSwatch() << std::string(swatchColumns, ' ') << " | ";
    // The cell part shows a line drag, else a box drag, else the cell under the cursor, else a
    // dash.
    if (dragging && spansLine)
        text << "line of " << dragCells << (dragCells == 1 ? " block" : " blocks");
    else if (dragging)
        text << sides[0] << " x " << sides[1] << " x " << sides[2] << " = " << dragCells
             << (dragCells == 1 ? " block" : " blocks");
    else if (hasCell)
        text << "cell " << cell[0] << " " << cell[1] << " " << cell[2];
    else
        text << "cell -";
    // A "*" after the file name marks unsaved edits.
    text << " | " << blocks << (blocks == 1 ? " block" : " blocks") << " | " << file
         << (unsaved ? "*" : "");
    return text.str();
}

}  // namespace velmur
