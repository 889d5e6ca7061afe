// The keys of the add-shape application, pressed in-process on the started application.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/StartedApplication.h"
#include "building/BuildingDocument.h"
#include "building/BuildingPalette.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "editor/AddShapeInteractor.h"
#include "editor/ApplicationAddShape.h"
#include "editor/ScreenModel.h"
#include "gui/WindowText.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Compound3D.h"
#include "world/World.h"

namespace velmur::test {

namespace {

class HiddenAddShape : public ApplicationAddShape {
public:
    bool initWindow() override {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        return Application3D::initWindow();
    }
};

class AddShapeKeys : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run.start(nullptr)) << run.console; }

    void press(int key) {
        StdoutCapture quiet;
        run.app.manageKey(run.app.window, key, 0, GLFW_PRESS, 0);
    }
    AddShapeInteractor& tool() { return *static_cast<AddShapeInteractor*>(run.app.interactor); }

    // The palette entry as the block program holds it.
    Vector4D uploaded(int index) {
        auto* program = static_cast<ShaderProgramBase*>(
            ShaderProgramManager::getInstance()->getProgram("Multi"));
        auto getUniform =
            reinterpret_cast<PFNGLGETUNIFORMFVPROC>(glfwGetProcAddress("glGetUniformfv"));
        const std::string name = "colors[" + std::to_string(index) + "]";
        Vector4D value;
        // Bound directly: its name is the current program's.
        program->use();
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        getUniform(static_cast<GLuint>(current), program->getUniformLocation(name.c_str()),
                   &value.x);
        return value;
    }

    ApplicationRun<HiddenAddShape> run;
};

}  // namespace

// Keypad 9/7, 6/4, 3/1 move red, green, blue of the current colour by 0.05 within [0, 1],
// keep its alpha, and the block program receives the palette.
TEST_F(AddShapeKeys, ColourKeysStepOneChannelWithinZeroAndOne) {
    struct Case {
        const char* name;
        int key;
        int channel;  // 0 red, 1 green, 2 blue
        float before, after;
    };
    const Case cases[] = {
        {"red up, clamped", GLFW_KEY_KP_9, 0, 0.98f, 1.0f},
        {"red down, clamped", GLFW_KEY_KP_7, 0, 0.03f, 0.0f},
        {"green up", GLFW_KEY_KP_6, 1, 0.5f, 0.55f},
        {"green down", GLFW_KEY_KP_4, 1, 0.5f, 0.45f},
        {"blue up, clamped", GLFW_KEY_KP_3, 2, 1.0f, 1.0f},
        {"blue down, clamped", GLFW_KEY_KP_1, 2, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Vector4D& colour = run.app.colors[run.app.colorIndex];
        colour = Vector4D(0.2f, 0.3f, 0.4f, 0.5f);
        (&colour.x)[c.channel] = c.before;
        Vector4D expected = colour;
        (&expected.x)[c.channel] = c.after;
        press(c.key);
        EXPECT_FLOAT_EQ((&colour.x)[c.channel], c.after) << "case " << c.name;
        EXPECT_EQ(colour.w, 0.5f) << "case " << c.name;
        const Vector4D sent = uploaded(run.app.colorIndex);
        EXPECT_FLOAT_EQ(sent.x, expected.x) << "case " << c.name;
        EXPECT_FLOAT_EQ(sent.y, expected.y) << "case " << c.name;
        EXPECT_FLOAT_EQ(sent.z, expected.z) << "case " << c.name;
        EXPECT_FLOAT_EQ(sent.w, 0.5f) << "case " << c.name;
    }
}

// Keypad 5 steps through the six colours; the colour keys then edit the one selected.
TEST_F(AddShapeKeys, Keypad5CyclesTheSixColours) {
    for (int n = 1; n <= 6; ++n) {
        press(GLFW_KEY_KP_5);
        EXPECT_EQ(run.app.colorIndex, n % 6);
    }
    press(GLFW_KEY_KP_5);
    press(GLFW_KEY_KP_5);
    const Vector4D first = run.app.colors[0];
    press(GLFW_KEY_KP_7);
    EXPECT_FLOAT_EQ(run.app.colors[2].x, 0.0f);  // colour 2 is black: already at 0
    press(GLFW_KEY_KP_9);
    EXPECT_FLOAT_EQ(run.app.colors[2].x, 0.05f);
    EXPECT_FLOAT_EQ(uploaded(2).x, 0.05f);
    EXPECT_EQ(run.app.colors[0], first);
    // The building's palette took the edit, as one step to undo.
    ASSERT_NE(run.app.document, nullptr);
    const BuildingPalette& palette = run.app.document->building().getPalette();
    EXPECT_FLOAT_EQ(palette.colour(2).x, 0.05f);
    ASSERT_TRUE(run.app.document->undo());
    EXPECT_FLOAT_EQ(palette.colour(2).x, 0.0f);
}

// Keypad 8 and 2 step the tool's material through its three, both ways round.
TEST_F(AddShapeKeys, Keypad8And2StepTheMaterial) {
    const struct {
        int key;
        unsigned int material;
    } steps[] = {{GLFW_KEY_KP_8, 1}, {GLFW_KEY_KP_8, 2}, {GLFW_KEY_KP_8, 0},
                 {GLFW_KEY_KP_2, 2}, {GLFW_KEY_KP_2, 1}, {GLFW_KEY_KP_2, 0}};
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(tool().materialIndex, step.material);
    }
}

// Tab steps the axis of the application and of the tool together: the first press already
// changes it, and three presses bring it back.
TEST_F(AddShapeKeys, TabCyclesTheAxisOfTheTool) {
    const int start = tool().getRotationAxis();
    EXPECT_EQ(start, run.app.rotationAxis);
    for (int n = 1; n <= 3; ++n) {
        press(GLFW_KEY_TAB);
        EXPECT_EQ(tool().getRotationAxis(), (start + n) % 3);
        EXPECT_EQ(run.app.rotationAxis, tool().getRotationAxis());
    }
}

// Page Up and Page Down with Tab reach all 24 orientations, every one exactly one of the table
// (quarter turns do not drift), and four turns about one axis come back to the start.
TEST_F(AddShapeKeys, PageKeysReachEveryOrientationExactly) {
    std::set<unsigned int> reached;
    unsigned int seed = 12345;
    for (int n = 0; n < 600; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int keys[] = {GLFW_KEY_TAB, GLFW_KEY_PAGE_UP, GLFW_KEY_PAGE_DOWN};
        press(keys[(seed >> 16) % 3]);
        const unsigned int code = BuildingVoxel::getRotationCodeFromMatrix(tool().rotation);
        ASSERT_LT(code, BuildingVoxel::rotationCount) << "after " << n + 1 << " presses";
        reached.insert(code);
    }
    EXPECT_EQ(reached.size(), 24u);
    const unsigned int before = BuildingVoxel::getRotationCodeFromMatrix(tool().rotation);
    for (int n = 0; n < 4; ++n) press(GLFW_KEY_PAGE_UP);
    EXPECT_EQ(BuildingVoxel::getRotationCodeFromMatrix(tool().rotation), before);
}

// F2 shows the back faces, F1 hides them again.
TEST_F(AddShapeKeys, F1AndF2HideAndShowTheBackFaces) {
    press(GLFW_KEY_F2);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    press(GLFW_KEY_F1);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// While the building is selected (a left click on it), the block and orientation keys leave
// the tool as it is; once nothing is selected they act.
TEST_F(AddShapeKeys, BlockAndTurnKeysActOnlyWithNothingSelected) {
    run.app.world->setSelection(run.app.objectBuilt->compound);
    ASSERT_NE(run.app.world->getSelection(), nullptr);
    const Matrix4D rotation = tool().rotation;
    for (int key : {GLFW_KEY_KP_ADD, GLFW_KEY_KP_SUBTRACT, GLFW_KEY_PAGE_UP, GLFW_KEY_PAGE_DOWN}) {
        press(key);
        EXPECT_EQ(tool().blockIndex, 0u) << "key " << key;
        EXPECT_EQ(tool().rotation, rotation) << "key " << key;
    }
    // A left click over empty space selects nothing.
    run.app.world->pickObject(5, 5);
    ASSERT_EQ(run.app.world->getSelection(), nullptr);
    press(GLFW_KEY_KP_ADD);
    EXPECT_EQ(tool().blockIndex, 1u);
    press(GLFW_KEY_PAGE_UP);
    EXPECT_FALSE(tool().rotation == rotation);
}

// The status line follows the tool's keys and the unsaved mark; H shows and hides the keys.
TEST_F(AddShapeKeys, StatusLineFollowsTheToolAndHTogglesTheKeys) {
    WindowText* status = run.app.statusWindow;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    const struct {
        const char* name;
        int key;  // or 0
        const char* line;
        int colour;  // palette entry of the swatch
    } steps[] = {
        {"at start", 0,
         "adding | cube | axis x, orientation 0 | material 0    | cell - | 1 block | SaveTest.sav",
         0},
        {"removal mode", GLFW_KEY_DELETE,
         "removal | cube | axis x, orientation 0 | material 0    | cell - | 1 block | "
         "SaveTest.sav",
         0},
        {"adding mode", GLFW_KEY_INSERT,
         "adding | cube | axis x, orientation 0 | material 0    | cell - | 1 block | SaveTest.sav",
         0},
        {"next shape", GLFW_KEY_KP_ADD,
         "adding | wedge | axis x, orientation 0 | material 0    | cell - | 1 block | "
         "SaveTest.sav",
         0},
        {"next axis", GLFW_KEY_TAB,
         "adding | wedge | axis y, orientation 0 | material 0    | cell - | 1 block | "
         "SaveTest.sav",
         0},
        {"next material", GLFW_KEY_KP_8,
         "adding | wedge | axis y, orientation 0 | material 1    | cell - | 1 block | "
         "SaveTest.sav",
         1},
    };
    for (const auto& step : steps) {
        if (step.key != 0) press(step.key);
        run.app.updateStatus();
        ASSERT_EQ(status->getLines().size(), 1u) << "case " << step.name;
        EXPECT_EQ(status->getLines()[0], step.line) << "case " << step.name;
        ASSERT_EQ(status->getBoxes().size(), 1u) << "case " << step.name;
        const WindowText::Box& swatch = status->getBoxes()[0];
        EXPECT_EQ(std::string(step.line).find("material") + 11, size_t(swatch.column))
            << "case " << step.name;
        const Vector4D& owed = run.app.colors[step.colour];
        EXPECT_EQ(Vector4D(swatch.colour.x, swatch.colour.y, swatch.colour.z, 0.0f),
                  Vector4D(owed.x, owed.y, owed.z, 0.0f))
            << "case " << step.name;
    }
    press(GLFW_KEY_PAGE_UP);
    run.app.unsavedEdits = true;
    run.app.updateStatus();
    EXPECT_NE(status->getLines()[0].find(
                  "orientation " +
                  std::to_string(BuildingVoxel::getRotationCodeFromMatrix(tool().rotation)) + " |"),
              std::string::npos);
    EXPECT_NE(status->getLines()[0].find("| SaveTest.sav*"), std::string::npos);

    WindowText* help = run.app.helpWindow;
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisible());
    press(GLFW_KEY_H);
    EXPECT_TRUE(help->isVisible());
    // The keys stand in two columns: H is among them.
    bool listsH = false;
    for (const std::string& line : help->getLines())
        listsH = listsH || line.find("H                    show / hide this list of keys") !=
                               std::string::npos;
    EXPECT_TRUE(listsH);
    press(GLFW_KEY_H);
    EXPECT_FALSE(help->isVisible());
}

// F4 places the marker at once under a cursor that did not move: in front of the block loaded
// there.
TEST_F(AddShapeKeys, F4PlacesTheMarkerUnderTheStillCursor) {
    std::ofstream(run.app.saveName()) << buildingSave({{0, 3, 0, 0, 0}});
    World& world = *run.app.world;
    const Vector4D clip = world.getProjection() *
                          (world.getView() * (run.app.objectBuilt->compound->getMatrixObject() *
                                              Vector4D(0.5f, 3.5f, 0.5f, 1.0f)));
    run.app.cursorX = (clip.x / clip.w + 1.0) * 0.5 * world.width;
    run.app.cursorY = (1.0 - clip.y / clip.w) * 0.5 * world.height;
    int cell[3] = {};
    ASSERT_FALSE(tool().getTargetCell(cell));
    press(GLFW_KEY_F4);
    ASSERT_TRUE(tool().getTargetCell(cell));
    EXPECT_EQ(std::abs(cell[0]) + std::abs(cell[1] - 3) + std::abs(cell[2]), 1);
}

}  // namespace velmur::test
