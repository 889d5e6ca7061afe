/*
 * Turns pointer events over a building into edits, through a BuildingDocument when one is set and
 * straight on the ObjectBuilt otherwise. A click with the single tool adds or removes one block on
 * release. The other tools start a CellDrag on press, follow it on each move, and make it into one
 * command on release; pasting puts the clipboard's clip at the cell a click would add to. move, or
 * pickGround for a ray through empty space, leaves pickBase, pickNormal and pickMatrix for
 * targetOfPick, placeTool and getTargetCell to read. setDocument must come after any setBuilding,
 * since setBuilding clears the document.
 */
#include "building/BuildingInteractor.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <set>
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

// A quarter turn in radians; rot turns the rotation by it, one way or the other, for each wheel
// step.
constexpr float quarterTurn = 1.5707964f;

}  // namespace

// Registers a palette of materialCount materials with the MaterialManager and keeps one pointer to
// each. When a name is already taken, the registered material is used instead; the dynamic_cast
// leaves a null entry when it is of another type, and every user of materials checks for null.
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

// Moves the building's compound into the interactor's elements in place of the previous one. It
// clears the document, so edits made after it alone change the object directly.
void BuildingInteractor::setBuilding(ObjectBuilt* edited) {
    if (building != nullptr) removeElement(building->compound);
    building = edited;
    document = nullptr;
    if (building != nullptr) addElement(building->compound, building);
}

// Order matters: setBuilding clears document, so document is set only after it.
void BuildingInteractor::setDocument(BuildingDocument* edited) {
    setBuilding(edited ? &edited->building() : nullptr);
    document = edited;
}

// canChangeVoxel gives the picked block's corner (base) and the face normal, one cell long. A
// removal takes base's own cell; an add takes the cell across the face, base + normal. A rotation
// with no valid code is logged and replaced by code 0; a missing palette entry makes no edit.
bool BuildingInteractor::releaseThroughDocument(ObjectBuilt& edited, const Triangle& triangle,
                                                const Vector4D& origin, const Vector4D& direction) {
    Vector4D base, normal;
    if (!edited.canChangeVoxel(triangle, origin, direction, base, normal)) return false;
    int cell[3];
    if (suppressMode) {
        edited.getCell(base, cell);
        return document->apply(withSymmetry(BuildingCommand::remove(cell[0], cell[1], cell[2])));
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
    return document->apply(withSymmetry(BuildingCommand::add(
        cell[0], cell[1], cell[2], buildingBlock->id, code, material->getCode())));
}

// Only a pick of the building's own compound counts; any other object, or no object, gives null.
ObjectBuilt* BuildingInteractor::buildingPicked(const IObject3D* object) const {
    return building != nullptr && object != nullptr && object == building->compound ? building
                                                                                    : nullptr;
}

void BuildingInteractor::initBuildingBlock() {
    // Before any preview exists: nothing to update.
    blockIndex = 0;
    buildingBlock = BuildingStore::getInstance()->getBuildingBlock(0);
}

// An index the store does not have leaves the block as it was and returns false.
bool BuildingInteractor::selectBlock(unsigned int index) {
    const BuildingBlock* chosen = BuildingStore::getInstance()->getBuildingBlock(index);
    if (chosen == nullptr) return false;
    blockIndex = index;
    buildingBlock = chosen;
    updateTool();
    return true;
}

// Tool::single, and any value not listed, is named "single".
const char* BuildingInteractor::toolName(Tool kind) {
    switch (kind) {
        case Tool::box:
            return "box";
        case Tool::line:
            return "line";
        case Tool::paint:
            return "paint";
        case Tool::select:
            return "select";
        default:
            return "single";
    }
}

// Changing tool drops any drag and any paste in progress, then shows the new tool's preview.
void BuildingInteractor::setTool(Tool chosen) {
    tool = chosen;
    (void)cancelDrag();
    pasting = false;
    updateTool();
    placeTool();
}

// False when no drag was active. Otherwise the drag goes and releaseDropped makes the coming
// release return at once instead of acting as a click.
bool BuildingInteractor::cancelDrag() {
    if (!cellDrag.active()) return false;
    cellDrag.cancel();
    // The button is still down: its release ends the dropped drag, it is no click.
    releaseDropped = true;
    updateTool();
    placeTool();
    return true;
}

// targetsBlock chooses the picked block's own cell (removing, painting) or the empty one across
// its face (adding); without a building the cell is 0,0,0.
CellDrag::Cell BuildingInteractor::targetOfPick() const {
    CellDrag::Cell cell{0, 0, 0};
    if (building != nullptr)
        building->getCell(targetsBlock() ? pickBase : pickBase + pickNormal, cell.data());
    return cell;
}

// Only the drag tools start anything, and only over a block or the ground. The drag's plane
// follows the normal's largest component, ties going to the lower axis: a top face, normal (0, s,
// 0), gives axis 1. The line tool spans a line; paint, box and select span a box.
bool BuildingInteractor::press(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                               const Vector4D* direction) {
    releaseDropped = false;
    if (tool == Tool::single || isPasting() || document == nullptr) return false;
    if (!move(object, triangle, origin, direction)) return false;
    const float n[3] = {std::fabs(pickNormal.x), std::fabs(pickNormal.y), std::fabs(pickNormal.z)};
    const int axis = n[0] >= n[1] && n[0] >= n[2] ? 0 : (n[1] >= n[2] ? 1 : 2);
    cellDrag.start(targetOfPick(), axis,
                   tool == Tool::line ? CellDrag::Span::line : CellDrag::Span::box);
    updateTool();
    placeTool();
    return true;
}

// Floods from start across the six faces to every cell holding start's material, each cell met
// once thanks to seen. k / 2 is the axis and k % 2 the direction: k = 0 steps x by -1, k = 1 by
// +1, k = 2 steps y by -1. The work stops at floodLimit cells, so a larger region is only partly
// painted. False when start is empty or the palette entry is null.
bool BuildingInteractor::floodCommand(const CellDrag::Cell& start, BuildingCommand& command) const {
    const MaterialBase* material = materials[materialIndex];
    const BuildingVoxel* first =
        building ? building->getVoxel(start[0], start[1], start[2]) : nullptr;
    if (!material || !first) return false;
    const Material* matched = first->material;
    std::set<CellDrag::Cell> seen = {start};
    std::vector<CellDrag::Cell> todo = {start};
    std::vector<BuildingCommand> parts;
    while (!todo.empty() && parts.size() < floodLimit) {
        const CellDrag::Cell cell = todo.back();
        todo.pop_back();
        parts.push_back(BuildingCommand::paint(cell[0], cell[1], cell[2], cell[0], cell[1], cell[2],
                                               material->getCode()));
        for (int k = 0; k < 6; ++k) {
            CellDrag::Cell next = cell;
            next[k / 2] += k % 2 ? 1 : -1;
            const BuildingVoxel* voxel = building->getVoxel(next[0], next[1], next[2]);
            if (voxel && voxel->material == matched && seen.insert(next).second)
                todo.push_back(next);
        }
    }
    // A single cell gives a plain paint command rather than a group of one.
    command = parts.size() == 1 ? parts.front() : BuildingCommand::group(std::move(parts));
    return true;
}

// The ground is the rectangle under the building's bounds widened by groundMargin cells on each
// side; with no blocks or no compound it is the square from -groundMargin to groundMargin.
BuildingInteractor::Ground BuildingInteractor::ground() const {
    Ground g;
    g.low[0] = g.low[1] = -groundMargin;
    g.high[0] = g.high[1] = groundMargin;
    if (building == nullptr || building->getBlockCount() == 0 || building->compound == nullptr)
        return g;
    const double s = building->getScale();
    const Vector4D& low = building->compound->limitMin;
    const Vector4D& high = building->compound->limitMax;
    // Limits are the blocks' faces: a hair inside keeps whole cells.
    g.y = static_cast<int>(std::floor(low.y / s + 1e-3));
    g.low[0] = static_cast<int>(std::floor(low.x / s + 1e-3)) - groundMargin;
    g.low[1] = static_cast<int>(std::floor(low.z / s + 1e-3)) - groundMargin;
    g.high[0] = static_cast<int>(std::ceil(high.x / s - 1e-3)) + groundMargin;
    g.high[1] = static_cast<int>(std::ceil(high.z / s - 1e-3)) + groundMargin;
    return g;
}

// Meets the ray, taken into the building's space, with the plane at the ground's level. It fails
// when the building's matrix cannot be inverted, the ray does not go down, its origin is not above
// the plane, or the cell hit is outside the ground rectangle.
bool BuildingInteractor::pickGround(const Vector4D& origin, const Vector4D& direction) {
    if (building == nullptr) return false;
    Matrix4D inverse = Matrix4D::getI4();
    const IObject3D* placed = building->compound;
    if (placed && placed->matrixObject && !placed->matrixObject->invert(inverse)) return false;
    const Vector4D a = inverse * origin;
    const Vector4D b = inverse * direction;
    const Ground g = ground();
    const double s = building->getScale();
    const double level = g.y * s;
    // Only from above: the ground is the top of the cells below it.
    if (!(b.y < 0.0f) || !(a.y > level)) return false;
    const double t = (level - a.y) / b.y;
    const double x = std::floor((a.x + t * b.x) / s), z = std::floor((a.z + t * b.z) / s);
    if (!(x >= g.low[0] && x < g.high[0] && z >= g.low[1] && z < g.high[1])) return false;
    // The pick is set as if on the top face of a block one layer below, so base + normal is the
    // cell on the ground, as a pick on a block face would give.
    pickBase = Vector4D(static_cast<float>(x * s), static_cast<float>((g.y - 1) * s),
                        static_cast<float>(z * s), 1.0f);
    pickNormal = Vector4D(0.0f, static_cast<float>(s), 0.0f, 0.0f);
    pickMatrix = placed && placed->matrixObject ? *placed->matrixObject : Matrix4D::getI4();
    return true;
}

// While the pointer is over a block or the ground, the picked target drives the drag. Otherwise
// the ray, in the building's space and divided by the scale into cell units, meets the drag's own
// plane through cellInPlane.
bool BuildingInteractor::followDrag(const Vector4D* origin, const Vector4D* direction) {
    if (toolPlaced) {
        cellDrag.moveTo(targetOfPick());
        return true;
    }
    if (origin == nullptr || direction == nullptr || building == nullptr) return false;
    Matrix4D inverse = Matrix4D::getI4();
    if (building->compound && !building->compound->matrixObject->invert(inverse)) return false;
    const Vector4D a = inverse * *origin;
    const Vector4D b = inverse * *direction;
    const double s = building->getScale();
    const double o[3] = {a.x / s, a.y / s, a.z / s};
    const double d[3] = {b.x / s, b.y / s, b.z / s};
    CellDrag::Cell cell;
    if (!cellDrag.cellInPlane(o, d, cell)) return false;
    cellDrag.moveTo(cell);
    return true;
}

// Makes the drag into one command: nothing for the select tool, an inactive drag, or no building,
// block or palette entry.
bool BuildingInteractor::dragCommand(BuildingCommand& command) const {
    const MaterialBase* material = materials[materialIndex];
    if (!cellDrag.active() || tool == Tool::select || building == nullptr ||
        buildingBlock == nullptr || !material)
        return false;
    const unsigned int colour = material->getCode();
    unsigned int code = BuildingVoxel::getRotationCodeFromMatrix(rotation);
    if (code >= BuildingVoxel::rotationCount) code = 0;
    CellDrag::Cell low, high;
    cellDrag.bounds(low, high);
    if (tool == Tool::paint) {
        // Shift with a one-cell paint drag floods the connected region of that material instead of
        // painting one cell.
        if (shiftHeld && low == high) return floodCommand(low, command);
        command = BuildingCommand::paint(low[0], low[1], low[2], high[0], high[1], high[2], colour);
        return true;
    }
    // A line becomes one add or one remove for each of its cells, grouped unless there is only
    // one.
    if (cellDrag.span() == CellDrag::Span::line) {
        std::vector<BuildingCommand> parts;
        for (const CellDrag::Cell& c : cellDrag.cells())
            parts.push_back(suppressMode ? BuildingCommand::remove(c[0], c[1], c[2])
                                         : BuildingCommand::add(c[0], c[1], c[2], buildingBlock->id,
                                                                code, colour));
        command = parts.size() == 1 ? parts.front() : BuildingCommand::group(std::move(parts));
        return true;
    }
    if (suppressMode) {
        command = BuildingCommand::clear(low[0], low[1], low[2], high[0], high[1], high[2]);
        return true;
    }
    // Only the empty cells of the box take the block: a box over blocks is pasted as a clip
    // whose cells over them are empty.
    const CellDrag::Cell sides = cellDrag.sides();
    // Each clip cell is indexed from the box's low corner; block, rotation and colour are narrowed
    // to the clip's fields.
    BuildingClip clip(sides[0], sides[1], sides[2]);
    bool covers = false;
    for (int z = low[2]; z <= high[2]; ++z)
        for (int y = low[1]; y <= high[1]; ++y)
            for (int x = low[0]; x <= high[0]; ++x) {
                if (building->getVoxel(x, y, z) != nullptr) {
                    covers = true;
                } else if (clip.sizeX() > 0) {
                    ClipCell& cell = clip.at(x - low[0], y - low[1], z - low[2]);
                    cell.block = static_cast<uint8_t>(buildingBlock->id);
                    cell.rotation = static_cast<uint8_t>(code);
                    cell.colour = static_cast<uint16_t>(colour);
                }
            }
    // A box over no blocks at all is a plain fill; otherwise the clip of its empty cells is
    // pasted.
    if (!covers) {
        command = BuildingCommand::fill(low[0], low[1], low[2], high[0], high[1], high[2],
                                        buildingBlock->id, code, colour);
        return true;
    }
    // A clip whose size is zero cannot be pasted, so nothing is made.
    if (clip.sizeX() == 0) return false;
    command = BuildingCommand::paste(std::make_shared<BuildingClip>(std::move(clip)), low[0],
                                     low[1], low[2]);
    return true;
}

// Cases go in order: a release after a cancelled drag is swallowed; the select tool keeps its
// bounds as the selection and edits nothing; a paste goes to the target cell; a drag becomes its
// command; other drag tools did nothing; and the single tool edits one cell.
bool BuildingInteractor::release(IObject3D* object, const Triangle* triangle,
                                 const Vector4D* origin, const Vector4D* direction) {
    if (releaseDropped) {
        releaseDropped = false;
        return false;
    }
    if (cellDrag.active() && tool == Tool::select) {
        (void)move(object, triangle, origin, direction);
        cellDrag.bounds(selectionLow, selectionHigh);
        selected = true;
        cellDrag.cancel();
        updateTool();
        placeTool();
        return false;
    }
    if (isPasting()) {
        // The clip's lowest corner at the cell a click would add to.
        if (!move(object, triangle, origin, direction) || document == nullptr) return false;
        const CellDrag::Cell at = targetOfPick();
        return document->apply(
            withSymmetry(BuildingCommand::paste(clipboard, at[0], at[1], at[2])));
    }
    // The last move before the command updates the drag's far corner to where the button came up.
    if (cellDrag.active()) {
        (void)move(object, triangle, origin, direction);
        BuildingCommand command;
        const bool changed =
            document != nullptr && dragCommand(command) && document->apply(withSymmetry(command));
        cellDrag.cancel();
        updateTool();
        placeTool();
        return changed;
    }
    // A drag tool pressed off the building started nothing.
    if (tool != Tool::single) return false;
    ObjectBuilt* edited = buildingPicked(object);
    // A click on empty space, adding with a document, puts the block on the ground cell the ray
    // meets.
    if (edited == nullptr && object == nullptr && document != nullptr && buildingBlock && origin &&
        direction && !suppressMode && pickGround(*origin, *direction)) {
        const CellDrag::Cell at = targetOfPick();
        const MaterialBase* material = materials[materialIndex];
        unsigned int code = BuildingVoxel::getRotationCodeFromMatrix(rotation);
        if (code >= BuildingVoxel::rotationCount) code = 0;
        return material && document->apply(withSymmetry(BuildingCommand::add(
                               at[0], at[1], at[2], buildingBlock->id, code, material->getCode())));
    }
    if (!edited || !buildingBlock || !triangle || !origin || !direction) return false;
    // With a document the edit becomes a command; without one, the object is changed and refreshed
    // here.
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

// toolPlaced holds only when a block face, or for an add outside a drag the ground, is under the
// pointer; the pick fields are left as they were otherwise.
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
    } else if (object == nullptr && !cellDrag.active() && !targetsBlock() && buildingBlock &&
               origin && direction) {
        // Only what adds takes the ground; a drag off the building stays in its first layer.
        toolPlaced = pickGround(*origin, *direction);
    }
    // The preview is rebuilt only when the drag's last cell changes, not on every move.
    if (cellDrag.active()) {
        const CellDrag::Cell before = cellDrag.last();
        // The preview takes the new size.
        if (followDrag(origin, direction) && cellDrag.last() != before) updateTool();
    }
    placeTool();
    return toolPlaced;
}

// During a drag the tool is drawn in the building's frame; over a target it is moved to that
// cell's corner in world space; otherwise toolMatrix keeps its last value.
void BuildingInteractor::placeTool() {
    if (cellDrag.active()) {
        // The drag's preview is made in the building's own cells.
        const IObject3D* placed = building ? building->compound : nullptr;
        toolMatrix = placed && placed->matrixObject ? *placed->matrixObject : Matrix4D::getI4();
    } else if (toolPlaced) {
        toolMatrix = pickMatrix;
        // The marker shows the cell a release would change.
        Vector4D base = targetsBlock() ? pickBase : pickBase + pickNormal;
        base.w = 1.0f;
        const Vector4D corner = toolMatrix * base;
        toolMatrix.setPosition(corner.x, corner.y, corner.z);
    }
    updateToolPosition();
}

// False, leaving cell untouched, when nothing is targeted.
bool BuildingInteractor::getTargetCell(int cell[3]) const {
    if (!toolPlaced || building == nullptr) return false;
    building->getCell(targetsBlock() ? pickBase : pickBase + pickNormal, cell);
    return true;
}

// Only with nothing under the pointer. The sign of amount chooses the direction and its size is
// ignored; a rotationAxis outside 0 to 2 turns nothing but still refreshes the tool and returns
// true.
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

// Steps to the next block, from the last back to the first; false with an object under the pointer
// or an empty store.
bool BuildingInteractor::increase(IObject3D* object, const Triangle*, const Vector4D*,
                                  const Vector4D*) {
    const auto count = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    if (object || count == 0) return false;
    (void)selectBlock((blockIndex + 1) % count);
    return true;
}

// Steps to the previous block, from the first to the last.
bool BuildingInteractor::decrease(IObject3D* object, const Triangle*, const Vector4D*,
                                  const Vector4D*) {
    const auto count = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    if (object || count == 0) return false;
    (void)selectBlock(blockIndex == 0 ? count - 1 : blockIndex - 1);
    return true;
}

// Switches to removing; false, so the event is not taken as an edit.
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

// Steps through the palette, from the last entry back to the first; decreaseMaterial goes the
// other way.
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
