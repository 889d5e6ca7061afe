#pragma once

#include <string>

#include "app/Application3D.h"
#include "math/Vector4D.h"

namespace velmur {

class AddShapeInteractor;
class ObjectBuilt;

// The voxel-building editor: one building in the world, the building tool with its preview, a
// palette of six colours for the "Multi" program, and function and keypad keys for saving,
// loading, culling, materials and colours.
class ApplicationAddShape : public Application3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int colorCount = 6;
    // The save file, in the data directory.
    static constexpr const char* saveFileName = "SaveTest.sav";

    ApplicationAddShape();
    ~ApplicationAddShape() override;

    [[nodiscard]] bool initGraphicObject() override;
    [[nodiscard]] bool initWorld() override;
    bool updateView() override;
    bool updateWorld() override { return true; }
    [[nodiscard]] bool releaseAll() override;
    void manageKey(GLFWwindow* window, int key, int scancode, int action, int mods) override;

    // The building with its first cube, placed in the world and registered with the tool.
    [[nodiscard]] bool initBaseShape();
    // Sets the palette and uploads it; false without the "Multi" program.
    [[nodiscard]] bool initColors();
    // Changes the current colour (alpha kept) and uploads the palette when the program exists.
    void updateColor(float r, float g, float b);
    // Writes the building beside the previous save and replaces it only once the whole file is
    // written: a failed save leaves the previous one intact.
    [[nodiscard]] bool saveBuilding();
    // Reads the save into the building; on any failure the building stays as it was.
    bool loadBuilding();
    std::string saveName() const { return path + saveFileName; }

    bool resetView = true;
    ObjectBuilt* objectBuilt = nullptr;
    int colorIndex = 0;
    Vector4D colors[colorCount];

private:
    // Prints the palette and gives it to the "Multi" program; false without that program.
    bool uploadColors();
    // The tool installed by initWorld; only called once it is set.
    AddShapeInteractor* buildingTool() const;
    // Takes the building out of the tool and the world, and frees it with its avatars.
    void releaseBuilding();
};

}  // namespace velmur
