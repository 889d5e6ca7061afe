// The select tool's box, the clipboard and the paste under way.
#include <memory>

#include "building/BuildingDocument.h"
#include "building/BuildingInteractor.h"
#include "building/ObjectBuilt.h"

namespace velmur {

namespace {

// Floor division: a box keeps its centre to the cell when its sides change parity.
int halfDown(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace

void BuildingInteractor::selectionBox(CellDrag::Cell& low, CellDrag::Cell& high) const {
    low = selectionLow;
    high = selectionHigh;
}

// The clip is built before the clipboard is touched, so a failed copy leaves the previous
// clipboard in place.
bool BuildingInteractor::copySelection() {
    if (!selected || building == nullptr) return false;
    const CellDrag::Cell& a = selectionLow;
    const CellDrag::Cell& b = selectionHigh;
    auto clip = std::make_shared<BuildingClip>(
        BuildingClip::copy(*building, a[0], a[1], a[2], b[0], b[1], b[2]));
    // A box too large to hold whole copies nothing.
    if (clip->cells.empty()) return false;
    clipboard = std::move(clip);
    return true;
}

bool BuildingInteractor::removeSelection() {
    if (!selected || document == nullptr) return false;
    const CellDrag::Cell& a = selectionLow;
    const CellDrag::Cell& b = selectionHigh;
    return document->apply(BuildingCommand::clear(a[0], a[1], a[2], b[0], b[1], b[2]));
}

// The removal runs only when the copy succeeded, so a box too large to copy is never emptied.
bool BuildingInteractor::cutSelection() { return copySelection() && removeSelection(); }

bool BuildingInteractor::startPaste() {
    if (clipboard == nullptr) return false;
    // A drag under way is dropped so that the next release places the paste instead of ending a
    // box.
    cellDrag.cancel();
    pasting = true;
    updateTool();
    // With pasting now set, targetsBlock is false, so the preview goes to the cell in front of the
    // picked face.
    placeTool();
    return true;
}

bool BuildingInteractor::cancelPaste() {
    if (!pasting) return false;
    pasting = false;
    updateTool();
    placeTool();
    return true;
}

bool BuildingInteractor::transformSelectionOrPaste(bool mirror) {
    const int axis = getRotationAxis();
    if (isPasting()) {
        // A new clip: commands already made keep the one they pasted.
        auto changed = std::make_shared<BuildingClip>(*clipboard);
        if (mirror)
            changed->mirror(axis);
        else
            changed->turn(axis, 1);
        clipboard = std::move(changed);
        updateTool();
        placeTool();
        return true;
    }
    if (!selected || building == nullptr || document == nullptr) return false;
    const CellDrag::Cell low = selectionLow, high = selectionHigh;
    auto clip = std::make_shared<BuildingClip>(
        BuildingClip::copy(*building, low[0], low[1], low[2], high[0], high[1], high[2]));
    if (clip->cells.empty()) return false;
    const int before[3] = {clip->sizeX(), clip->sizeY(), clip->sizeZ()};
    if (mirror)
        clip->mirror(axis);
    else
        clip->turn(axis, 1);
    const int after[3] = {clip->sizeX(), clip->sizeY(), clip->sizeZ()};
    CellDrag::Cell placed;
    // Shifting by half the change in size keeps the box near its old centre. For example, sizes 4,
    // 2, 1 turned to 1, 2, 4 give x low + 1 and z low - 2.
    for (int k = 0; k < 3; ++k) placed[k] = low[k] + halfDown(before[k] - after[k]);
    // Clearing first and pasting second, in one group, makes a single undo step, and the paste
    // lands on the emptied cells.
    const bool changed = document->apply(BuildingCommand::group(
        {BuildingCommand::clear(low[0], low[1], low[2], high[0], high[1], high[2]),
         BuildingCommand::paste(clip, placed[0], placed[1], placed[2])}));
    // The selection follows the blocks it holds.
    selectionLow = placed;
    // The new high corner is placed + size - 1, because both corners are included.
    for (int k = 0; k < 3; ++k) selectionHigh[k] = placed[k] + after[k] - 1;
    updateTool();
    return changed;
}

}  // namespace velmur
