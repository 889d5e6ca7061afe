#pragma once

#include <memory>

#include "building/BuildingClip.h"
#include "building/BuildingCommand.h"
#include "building/CellDrag.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "world/IInteractor.h"

namespace velmur {

class BuildingBlock;
class BuildingDocument;
class MaterialBase;
class ObjectBuilt;

// The tool that edits a built object: it holds the block, material and orientation of the next
// block, and on release adds a block across the picked face or, in removal mode, removes the
// picked block. The box, line and paint tools span a drag of the editing button instead: from
// the cell of the press to the cell of the release, one command.
class BuildingInteractor : public IInteractor {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr unsigned int materialCount = 3;

    // Registers the palette, materials of codes 0, 1 and 2, with the material manager, which
    // owns them from then on.
    BuildingInteractor();
    ~BuildingInteractor() override = default;

    bool release(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                 const Vector4D* direction) override;
    bool move(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
              const Vector4D* direction) override;
    // Key actions: they act only when no object is given.
    bool rot(IObject3D* object, const Triangle* triangle, float amount) override;
    bool increase(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                  const Vector4D* direction) override;
    bool decrease(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                  const Vector4D* direction) override;
    // Removal mode on; the result is always false.
    bool suppress(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                  const Vector4D* direction) override;
    // Removal mode off; the result is always false.
    bool add(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
             const Vector4D* direction) override;
    bool drag(IObject3D* object, const Triangle* triangle, const Vector4D* position) override;
    // Starts the drag of the box, line and paint tools on the building.
    bool press(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
               const Vector4D* direction) override;

    enum class Tool { single, box, line, paint, select };
    // Changes the tool; a drag under way is dropped.
    void setTool(Tool chosen);
    Tool getTool() const { return tool; }
    static const char* toolName(Tool tool);
    // Drops a drag under way; false when there was none.
    bool cancelDrag();
    const CellDrag& getDrag() const { return cellDrag; }
    // The command the drag under way would make at its release.
    [[nodiscard]] bool dragCommand(BuildingCommand& command) const;
    // The paint of every block joined to the cell (across faces) that has its material, up to
    // floodLimit blocks: Shift and a click of the paint tool.
    [[nodiscard]] bool floodCommand(const CellDrag::Cell& start, BuildingCommand& command) const;
    static constexpr size_t floodLimit = 1 << 20;
    // Catalog block index as the next block, when the catalog has it.
    bool selectBlock(unsigned int index);

    // The select tool's box of cells (both corners included), set by its drag; the clipboard
    // it fills; the paste under way, whose clip's lowest corner follows the cell a click would
    // add to until a release places it (one command) or Esc drops it.
    bool hasSelection() const { return selected; }
    void selectionBox(CellDrag::Cell& low, CellDrag::Cell& high) const;
    bool copySelection();
    // Copies, then empties the selection as one command.
    bool cutSelection();
    // Empties the selection's cells as one command.
    bool removeSelection();
    // Puts a clip in the clipboard, as a copy does.
    void setClipboard(std::shared_ptr<BuildingClip> clip) { clipboard = std::move(clip); }
    bool startPaste();
    bool cancelPaste();
    bool isPasting() const { return pasting && clipboard != nullptr; }
    const BuildingClip* getClipboard() const { return clipboard.get(); }
    // A quarter turn about the rotation axis (or the mirror image across the plane across it)
    // of the paste under way, else of the selected blocks about the centre of their box, as one
    // command.
    bool transformSelectionOrPaste(bool mirror);

    // The next block takes the block, orientation and material of the block under the cursor;
    // false off the building.
    bool pickUpBlock();
    // The next block takes colour code: the material that has it, else the current material
    // takes that code's registered material. False when no material has the code.
    bool chooseColour(unsigned int code);

    // Symmetry: while on, every edit (single block, box, line, paint, paste) is made mirrored
    // too, across the plane across axis at plane2 / 2 cells, as one command.
    struct Symmetry {
        bool on = false;
        int axis = 0;
        int plane2 = 0;
        // The cell under the cursor when it was turned on: the drawn plane is centred there.
        int around[3] = {0, 0, 0};
    };
    // Off when on; else on across the rotation axis through the centre of the block under the
    // cursor, or, throughFace, through the face under it (for buildings of even width); the new
    // state is logged. False when neither could be done.
    bool toggleSymmetry(bool throughFace);
    const Symmetry& getSymmetry() const { return symmetry; }
    // The command and, with symmetry on, its mirror image, as one.
    BuildingCommand withSymmetry(const BuildingCommand& command) const;
    // The ground: the plane under the building's lowest cells (y = 0 when it has none), from
    // margin cells before to margin cells past the building along x and z (cells low to high,
    // high excluded). While the building is empty it takes clicks as the top faces of blocks
    // below it would, so that an emptied building can be built again anywhere.
    struct Ground {
        int y = 0;
        int low[2] = {0, 0};
        int high[2] = {0, 0};
        bool operator==(const Ground& o) const {
            return y == o.y && low[0] == o.low[0] && low[1] == o.low[1] && high[0] == o.high[0] &&
                   high[1] == o.high[1];
        }
    };
    static constexpr int groundMargin = 16;
    Ground ground() const;

    // The command mirrored across the plane across axis at plane2 / 2 cells: cells, boxes and
    // clips mirrored, every block in the orientation of its mirrored shape.
    static BuildingCommand mirrored(const BuildingCommand& command, int axis, int plane2);

    // Refresh the preview after a change of block, material, orientation or mode, and after a
    // move of the preview.
    virtual bool updateTool() { return true; }
    virtual bool updateToolPosition() { return true; }

    // Selects catalog block 0 when the catalog has blocks.
    void initBuildingBlock();
    bool increaseMaterial() override;
    bool decreaseMaterial() override;

    // The building the tool edits, picked through its compound; null: none. Not owned.
    void setBuilding(ObjectBuilt* edited);
    ObjectBuilt* getBuilding() const { return building; }
    // The document whose building the tool edits: each release is then one of its commands.
    void setDocument(BuildingDocument* edited);

    const BuildingBlock* buildingBlock = nullptr;
    unsigned int blockIndex = 0;
    MaterialBase* materials[materialCount] = {nullptr, nullptr, nullptr};
    unsigned int materialIndex = 0;
    Matrix4D rotation = Matrix4D::getI4();
    Matrix4D toolMatrix = Matrix4D::getI4();
    bool suppressMode = false;
    // The last pick on the building (its cell, the picked face's normal and the building's
    // placement), kept so that a change of mode moves the preview at once; toolPlaced is false
    // while the cursor is off the building.
    bool toolPlaced = false;
    Vector4D pickBase;
    Vector4D pickNormal;
    Matrix4D pickMatrix = Matrix4D::getI4();

    // The cell the next release would change, from the last pick; false while the cursor is off
    // the building.
    [[nodiscard]] bool getTargetCell(int cell[3]) const;

protected:
    // Places toolMatrix at the cell the next release would change, from the last pick.
    void placeTool();

    // Whether the tool changes the picked block itself rather than the cell in front of it.
    bool targetsBlock() const {
        return !isPasting() && (suppressMode || tool == Tool::paint || tool == Tool::select);
    }

private:
    // The cell a release on the last pick would change.
    CellDrag::Cell targetOfPick() const;
    // The pick of the ground under the ray (origin and direction in the world), as a pick of a
    // top face; false when the ray misses it.
    bool pickGround(const Vector4D& origin, const Vector4D& direction);
    // The drag follows the cursor: the cell under it on the building, else in the first face's
    // plane. False when neither.
    bool followDrag(const Vector4D* origin, const Vector4D* direction);
    // The building when object is its compound, else null.
    ObjectBuilt* buildingPicked(const IObject3D* object) const;

    // A release as a command of the document.
    bool releaseThroughDocument(ObjectBuilt& edited, const Triangle& triangle,
                                const Vector4D& origin, const Vector4D& direction);

    ObjectBuilt* building = nullptr;
    BuildingDocument* document = nullptr;
    Tool tool = Tool::single;
    CellDrag cellDrag;
    // Set when a drag is dropped with the button still down (Esc).
    bool releaseDropped = false;
    bool selected = false;
    CellDrag::Cell selectionLow{0, 0, 0}, selectionHigh{0, 0, 0};
    std::shared_ptr<BuildingClip> clipboard;
    bool pasting = false;
    Symmetry symmetry;
};

}  // namespace velmur
