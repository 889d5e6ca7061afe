#pragma once

#include "building/BuildingInteractor.h"

namespace velmur {

class Material;
class Shape;
class ShaderProgramBase;
class Shape3D;
class World;

// The building tool of the add-shape application: a preview object in the world shows the block
// a release would place, or a slightly enlarged marker of the block it would remove, at the cell
// under the cursor.
class AddShapeInteractor : public BuildingInteractor {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    AddShapeInteractor() = default;
    // The preview belongs to the world.
    ~AddShapeInteractor() override = default;

    // Creates the preview and hands it to the world; false without the "Multi" program or world.
    bool initCurrentAddShape();
    // The edit, then the preview moves to the face now under the cursor: the same ray picks
    // again, so the next frame shows the new block and the marker in front of it.
    bool release(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                 const Vector4D* direction) override;
    bool updateTool() override;
    bool updateToolPosition() override;

    // Placement of the block's unit shape in the preview, about the centre of its cell.
    Matrix4D getToolShapeMatrix() const;
    // The preview of the drag under way, in the building's coordinates: the box's outer
    // surface, or a cube per cell of the line. Owned by the caller.
    Shape* createDragShape() const;
    // The clip's blocks as the paste preview shows them, its lowest corner at the origin; the
    // faces between two cubes of the clip are left out. Owned by the caller.
    Shape* createClipShape(const BuildingClip& clip) const;
    // Thin bars along the twelve edges of the box of cells from low to high. Owned by the
    // caller.
    Shape* createOutlineShape(const CellDrag::Cell& low, const CellDrag::Cell& high) const;

    // The preview is drawn with this program when the data has it, else with "Multi".
    static const char* markerProgramName;

    World* world = nullptr;
    Shape3D* tool = nullptr;
    // The select tool's box, drawn as an outline, and the symmetry's plane; owned by the world
    // as the preview is.
    Shape3D* outline = nullptr;
    Shape3D* mirrorPlane = nullptr;
    // The ground's lines, one a cell, drawn faintly.
    Shape3D* groundGrid = nullptr;
    // Half the side of the square drawn for the symmetry's plane, in cells.
    static constexpr int mirrorPlaneReach = 24;

private:
    // Makes the outline follow the selection, and the plane the symmetry.
    void updateOutline();
    void updateMirrorPlane();
    void updateGroundGrid();
    Ground drawnGround;
    bool groundDrawn = false;
    // A shape3D of the world drawn as the preview is: translucent, never picked, hidden.
    Shape3D* addOverlay(ShaderProgramBase* program, bool blended);
    // Gives the overlay the shape (taken over) in that material, placed as the building is,
    // and shows it.
    void showOverlay(Shape3D* overlay, Shape* shape, const Material* material);
};

}  // namespace velmur
