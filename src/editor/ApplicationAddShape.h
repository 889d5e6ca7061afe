#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Application3D.h"
#include "editor/FilePanel.h"
#include "editor/PalettePanel.h"
#include "math/Vector4D.h"
#include "render/PaletteTexture.h"

namespace velmur {

class AddShapeInteractor;
class BuildingDocument;
class ObjectBuilt;
class WindowText;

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
    static constexpr const char* versionText = VELMUR_VERSION;

    ApplicationAddShape();
    ~ApplicationAddShape() override;

    [[nodiscard]] bool initGraphicObject() override;
    [[nodiscard]] bool initWorld() override;
    bool updateView() override;
    bool updateWorld() override { return true; }
    [[nodiscard]] bool releaseAll() override;
    void manageKey(GLFWwindow* window, int key, int scancode, int action, int mods) override;
    // The view and the status line follow the window's new size.
    void manageResize(GLFWwindow* window, int newWidth, int newHeight) override;
    // A key or a click ends the report of a failed save or load.
    void userActed() override { failure.clear(); }
    // A right click that an armed one-shot tool takes goes no further.
    void manageButton(GLFWwindow* window, int button, int action, int mods) override;
    void drawPanels() override;
    // While the file panel is shown, what is typed goes to its name field.
    void manageChar(GLFWwindow* window, unsigned int codepoint) override;
    // Starts the panels on the window; false, with a log line, when they cannot start.
    [[nodiscard]] bool initPanels();

    // Closes the building (its unsaved edits stay in its journal) and opens FILE in its place,
    // or a new building written at its first save when FILE does not exist (Ctrl+N, Ctrl+O).
    bool openBuilding(const std::string& file);
    // Writes the building to FILE, which it is from then on (Ctrl+Shift+S).
    bool saveBuildingAs(const std::string& file);
    // The first "untitled-N.sav" of the user's folder for buildings that neither exists nor has
    // a journal: the file of a new building.
    std::string untitledName() const;
    // Shows the file panel in the folder of the building's file.
    void showFilePanel(FilePanel::Mode mode);

    // The building with its first cube, placed in the world and registered with the tool.
    [[nodiscard]] bool initBaseShape();
    // Sets the palette and uploads it; false without the "Multi" program.
    [[nodiscard]] bool initColors();
    // Changes the current colour (alpha kept) and uploads the palette when the program exists.
    void updateColor(float r, float g, float b);
    // The document's save and load (F3, F4); a failure is said in the status line. A building
    // loaded is framed as at start, and the marker placed under the cursor at once.
    [[nodiscard]] bool saveBuilding();
    bool loadBuilding();
    // Moves the view, looking the way it looks, until the whole building fits the window, and
    // the far plane and the fog beyond it (the F key). With unlessShown, only when the start
    // view does not show the centre of every block. True when the view moved.
    bool frameBuilding(bool unlessShown);
    // Looks at the building from its top, its front (along -z) or its side (along -x), framed:
    // Ctrl+1, Ctrl+2, Ctrl+3.
    enum class ViewSide { top, front, side };
    bool viewFrom(ViewSide side);
    // The file the user named, else the default save in the user's folder for buildings.
    std::string saveName() const {
        return fileName.empty() ? fileLocations().saves + saveFileName : fileName;
    }

    // The status line along the window's bottom edge and the hidden panel of keys, as windows
    // of the GUI.
    void initStatus();
    // Gives the status line the tool's current state; cheap while nothing changed.
    void updateStatus();
    // Window pixels a pixel of the status line's and the help panel's font takes in a window
    // that many pixels high: 1 below 1080 lines, 2 from there (at 1440 too), 3 from 1800.
    static int textScale(int windowHeight);
    // Shows or hides the panel of keys (the H key).
    void toggleHelp();
    // The panel's text: the title of the table of keys, then its entries in two columns.
    static std::vector<std::string> helpLines();
    // The colour of the status line while it tells of a failure.
    static const Vector4D failureColour;

    // The file given on the command line: loaded at start when it exists; empty: none.
    std::string fileName;
    // The building with its history, journal and file; set by initWorld.
    std::unique_ptr<BuildingDocument> document;
    bool resetView = true;
    // The document's building.
    ObjectBuilt* objectBuilt = nullptr;
    int colorIndex = 0;
    // The building's first six colours, as the programs have them; the keypad edits them.
    Vector4D colors[colorCount];
    // All 256 colours of the building, for the programs.
    PaletteTexture paletteTexture;
    // The building's palette revision the programs show; none at start.
    unsigned long long shownPalette = ~0ULL;
    // True while the building has edits no save holds; the title and the status line mark the
    // file with "*".
    bool unsavedEdits = false;
    // The last save or load that failed, in the status line until the next key or click;
    // empty: none.
    std::string failure;
    // Owned by the GUI; null until initStatus.
    WindowText* statusWindow = nullptr;
    WindowText* helpWindow = nullptr;
    FilePanel filePanel;
    PalettePanel palettePanel;
    // The eyedropper or the symmetry plane waiting for a right click on a block; empty: none.
    std::string oneShot;

private:
    // Sends the building's palette to the block programs when it changed since last sent.
    void syncPalette();
    // An open or a save under way, shown in the window once it has taken progressDelay.
    struct Work {
        std::string label;
        double start = 0.0;
        uint64_t expectedBytes = 0;
        double lastDraw = -1.0;
        bool shown = false;
    };
    void beginWork(const std::string& label, uint64_t expectedBytes);
    void endWork() { work = Work(); }
    // Draws a frame of the background and a bar: fraction from 0 to 1, or below 0 when only
    // the bytes written are known (the bar then follows expectedBytes when there is one).
    void workProgress(double fraction, uint64_t bytes);
    // The size of the file now, else 0: a save of the same building writes about as much.
    static uint64_t expectedSize(const std::string& file);
    // Gives the document the title's and the progress bar's hooks.
    void watchDocument();
    Work work;
    // Opens the document on saveName(), loading the file with loadFile, the title following
    // its edits.
    void openDocument(bool loadFile);
    // The file the file panel chose in the last frame, acted on before the next.
    void actOnPendingFile();
    // Takes a right click for an armed one-shot tool, and the release of a click it took.
    bool takeOneShotClick(int button, int action);
    std::string pendingFile;
    FilePanel::Mode pendingMode = FilePanel::Mode::open;
    bool oneShotReleasePending = false;
    // Prints the palette and gives it to the "Multi" program; false without that program.
    bool uploadColors();
    // The tool installed by initWorld; only called once it is set.
    AddShapeInteractor* buildingTool() const;
    // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; true when the key was one of them.
    bool manageUndoKey(int key, int action, int mods);
    // Ctrl+S saves, Ctrl+C, Ctrl+X and Ctrl+V copy, cut and paste; true too for any other letter or
    // digit with Ctrl or Alt, which then is not its plain key.
    bool manageControlKey(int key, int action, int mods);
    // 1 to 9 choose the block; Esc, B, L, C and E the tool; R and Shift+R turn and mirror the
    // selection or the paste; Backspace empties the selection. False for any other key.
    bool applyEditorToolKey(int key, int mods);
    // The window title: the program, the file and a mark while edits are unsaved.
    void updateTitle();
    // Takes the building out of the tool and the world, and frees it with its avatars.
    void releaseBuilding();
    // The status line along the window's bottom edge, the panel of keys in its top-left corner.
    void placeStatus();
    // The world's corners of the box of the building's cells, each side moved in by inset
    // cells; false when the building has no block.
    bool buildingCorners(float inset, std::vector<Vector4D>& corners) const;
};

}  // namespace velmur
