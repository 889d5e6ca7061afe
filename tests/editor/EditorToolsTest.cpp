// The drag tools by mouse in the real program: box, line and paint spans, each one command of
// the journal and one undo step, with the preview the drag shows.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"

namespace velmur::test {

namespace {

constexpr int farX = 60, farY = 60;  // a point of the window far from the building

// The pixel of a point of the building's frame.
void pixelOf(const ScreenModel& model, float x, float y, float z, int& px, int& py) {
    double fx = 0.0, fy = 0.0;
    model.project(Vector4D(x, y, z, 1.0f), fx, fy);
    px = static_cast<int>(std::lround(fx));
    py = static_cast<int>(std::lround(fy));
}

// The journal's last record without its checksum; empty when it holds none.
std::string lastRecord(const EditorSession& editor) {
    std::istringstream lines(readFile(editor.savePath() + ".journal"));
    std::string line, last;
    while (std::getline(lines, line))
        if (line.rfind("velmur journal", 0) != 0 && !line.empty()) last = line;
    return last.substr(0, last.rfind(" #"));
}

// A right-button drag from one point of the building's frame to another.
class DragTools : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.start()) << editor.console(); }

    ::testing::AssertionResult press(float x, float y, float z) {
        int px = 0, py = 0;
        pixelOf(model, x, y, z, px, py);
        if (!editor.moveTo(px, py) || !editor.mouseDown(3))
            return ::testing::AssertionFailure() << "no press";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult moveTo(float x, float y, float z) {
        pixelOf(model, x, y, z, pointerX, pointerY);
        // Two steps: the drag follows the pointer's moves, not its jumps only.
        if (!editor.moveTo(pointerX - 3, pointerY - 3) || !editor.moveTo(pointerX, pointerY))
            return ::testing::AssertionFailure() << "no move";
        return ::testing::AssertionSuccess();
    }
    // Ends the drag there; true once the journal's last record is the one expected.
    ::testing::AssertionResult release(float x, float y, float z, const std::string& record) {
        if (!moveTo(x, y, z) || !editor.mouseUp(3) || !editor.moveTo(farX, farY))
            return ::testing::AssertionFailure() << "no release";
        if (waitFor([&] { return lastRecord(editor) == record; }, std::chrono::seconds(20)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "last record \"" << lastRecord(editor) << "\", expected \"" << record << "\"";
    }
    int saved() { return editor.save() ? editor.savedVoxels() : -1; }

    EditorSession editor;
    ScreenModel model;
    int pointerX = 0, pointerY = 0;
};

}  // namespace

// The first cube's x face looks at the eye: a box spans from the cell in front of it to the
// cell of its layer under the pointer, off the building; a removal box and a paint box take the
// blocks themselves; a line adds one block per step. Each is one record and one undo.
TEST_F(DragTools, BoxLineAndPaintAreOneCommandEach) {
    ASSERT_TRUE(editor.key("b"));
    ASSERT_TRUE(press(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-0.5f, 2.5f, -1.5f, "fill -1 0 -2 -1 2 0 0 0 0"));
    EXPECT_EQ(saved(), 10);
    ASSERT_TRUE(editor.key("ctrl+z"));
    EXPECT_EQ(saved(), 1) << "one undo takes the whole box";
    ASSERT_TRUE(editor.key("ctrl+y"));
    EXPECT_EQ(saved(), 10);

    // Removal: from the block under the press to the block under the release.
    ASSERT_TRUE(editor.key("Delete"));
    ASSERT_TRUE(press(-1.0f, 0.5f, -0.5f));
    ASSERT_TRUE(release(-1.0f, 1.5f, -1.5f, "clear -1 0 -2 -1 1 -1"));
    EXPECT_EQ(saved(), 6);

    // Paint in material 1 over the top row; the blocks stay.
    ASSERT_TRUE(editor.key("Insert"));
    ASSERT_TRUE(editor.key("c"));
    ASSERT_TRUE(editor.key("KP_8"));
    ASSERT_TRUE(press(-1.0f, 2.5f, 0.5f));
    ASSERT_TRUE(release(-1.0f, 2.5f, -1.5f, "paint -1 2 -2 -1 2 0 1"));
    EXPECT_EQ(saved(), 6);
    // Shift and a click paint the blocks of the clicked one's material joined to it: the three
    // of material 0 below the top row, not the top row.
    ASSERT_TRUE(editor.key("KP_8"));
    ASSERT_TRUE(moveTo(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.keyDown("shift"));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.keyUp("shift"));
    ASSERT_TRUE(editor.moveTo(farX, farY));
    ASSERT_TRUE(waitFor(
        [&] {
            return lastRecord(editor) ==
                   "group paint -1 0 0 -1 0 0 2 ; paint -1 1 0 -1 1 0 2 ; paint 0 0 0 0 0 0 2";
        },
        std::chrono::seconds(20)))
        << lastRecord(editor);
    ASSERT_TRUE(editor.key("KP_2"));

    // A line of corners (block 3 is the catalog's third) in front of the block left at z = 0.
    ASSERT_TRUE(editor.key("l"));
    ASSERT_TRUE(editor.key("KP_2"));
    ASSERT_TRUE(editor.key("3"));
    ASSERT_TRUE(press(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-1.5f, 0.5f, 3.5f,
                        "group add -2 0 0 2 0 0 ; add -2 0 1 2 0 0 ; add -2 0 2 2 0 0 ; add -2 "
                        "0 3 2 0 0"));
    EXPECT_EQ(saved(), 10);

    // Esc goes back to the single block: a click adds one block.
    ASSERT_TRUE(editor.key("Escape"));
    EXPECT_TRUE(editor.waitForLog("[Information] tool: single"));
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The select tool's drag marks the blocks between press and release; copy, paste where a click
// would add, turn and mirror in place, remove and cut: each edit one record and one undo.
TEST_F(DragTools, SelectionsAreCopiedPastedTurnedAndRemoved) {
    ASSERT_TRUE(editor.key("b"));
    ASSERT_TRUE(press(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-0.5f, 2.5f, -1.5f, "fill -1 0 -2 -1 2 0 0 0 0"));

    ASSERT_TRUE(editor.key("e"));
    ASSERT_TRUE(press(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-1.0f, 2.5f, -1.5f, "fill -1 0 -2 -1 2 0 0 0 0"))
        << "selecting edits nothing";
    ASSERT_TRUE(editor.key("ctrl+c"));
    ASSERT_TRUE(editor.waitForLog("[Information] selection copied"));
    ASSERT_TRUE(editor.key("ctrl+v"));
    ASSERT_TRUE(editor.waitForLog("[Information] pasting"));
    // In front of the x face of block (-1, 1, -1): the clip's lowest corner at (-2, 1, -1).
    ASSERT_TRUE(moveTo(-1.0f, 1.5f, -0.5f));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(editor.moveTo(farX, farY));
    ASSERT_TRUE(waitFor([&] { return lastRecord(editor).rfind("paste -2 1 -1 1 3 3 ", 0) == 0; },
                        std::chrono::seconds(20)))
        << lastRecord(editor);
    EXPECT_EQ(saved(), 19);
    ASSERT_TRUE(editor.key("ctrl+z"));
    EXPECT_EQ(saved(), 10);
    ASSERT_TRUE(editor.key("ctrl+y"));
    ASSERT_TRUE(editor.key("Escape"));

    // A quarter turn about y (Tab from x) of the box of 1 x 3 x 3 about its centre: 3 x 3 x 1,
    // over two blocks of the paste; its blocks then go with Backspace.
    ASSERT_TRUE(editor.key("e"));
    ASSERT_TRUE(press(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-1.0f, 2.5f, -1.5f, lastRecord(editor)));
    ASSERT_TRUE(editor.key("Tab"));
    ASSERT_TRUE(editor.key("r"));
    ASSERT_TRUE(waitFor(
        [&] {
            return lastRecord(editor).rfind("group clear -1 0 -2 -1 2 0 ; paste -2 0 -1 3 3 1 ",
                                            0) == 0;
        },
        std::chrono::seconds(20)))
        << lastRecord(editor);
    EXPECT_EQ(saved(), 17);
    ASSERT_TRUE(editor.key("BackSpace"));
    ASSERT_TRUE(waitFor([&] { return lastRecord(editor) == "clear -2 0 -1 0 2 -1"; },
                        std::chrono::seconds(20)))
        << lastRecord(editor);
    EXPECT_EQ(saved(), 8);
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// N puts the plane across x through the first cube's centre: a click on its x face adds the
// block in front and its mirror image behind, one record; a box is mirrored too. I takes the
// block under the cursor as the next block.
TEST_F(DragTools, SymmetryMirrorsEveryEditAndTheEyedropperTakesABlock) {
    ASSERT_TRUE(moveTo(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.key("n"));
    ASSERT_TRUE(editor.waitForLog("[Information] symmetry across x = 0.5"));
    ASSERT_TRUE(editor.key("b"));
    ASSERT_TRUE(press(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(
        release(-0.5f, 1.5f, -1.5f, "group fill -1 0 -2 -1 1 0 0 0 0 ; fill 1 0 -2 1 1 0 0 0 0"));
    EXPECT_EQ(saved(), 13);
    ASSERT_TRUE(editor.key("ctrl+z"));
    EXPECT_EQ(saved(), 1) << "the box and its image are one undo";

    // A wedge and its mirror image, in the orientation of its mirrored shape.
    ASSERT_TRUE(editor.key("Escape"));
    ASSERT_TRUE(editor.key("2"));
    ASSERT_TRUE(moveTo(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(waitFor(
        [&] { return lastRecord(editor).rfind("group add -1 0 0 1 0 0 ; add 1 0 0 1 ", 0) == 0; },
        std::chrono::seconds(20)))
        << lastRecord(editor);
    EXPECT_EQ(saved(), 3);

    ASSERT_TRUE(editor.key("n"));
    ASSERT_TRUE(editor.waitForLog("[Information] symmetry off"));
    ASSERT_TRUE(editor.key("1"));
    ASSERT_TRUE(editor.key("KP_8"));
    ASSERT_TRUE(moveTo(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.key("i"));
    EXPECT_TRUE(editor.waitForLog("[Information] block taken: 1, orientation 0, material 0"));
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// While the button is held, the box is drawn as the marker is, over the cells it spans: each
// cell of its near side looks as a single marker at that cell would. Esc drops it unmade.
TEST_F(DragTools, TheDragShowsItsBoxAndEscDropsIt) {
    ASSERT_TRUE(editor.key("b"));
    ASSERT_TRUE(press(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(moveTo(-0.5f, 2.5f, -1.5f));
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(pointerX, pointerY);
    int checked = 0;
    std::string wrong;
    const bool shown = waitFor(
        [&] {
            const Screenshot shot = editor.screenshot();
            checked = 0;
            wrong.clear();
            // The centres of the box's x side at each of its cells, away from the first cube.
            for (int j = 0; j <= 2; ++j)
                for (int k = -2; k <= -1; ++k) {
                    ScreenModel single = model;
                    single.setMarker({-1, j, k, 0, 0}, false);
                    int px = 0, py = 0;
                    pixelOf(model, -1.0f, j + 0.5f, k + 0.5f, px, py);
                    Colour owed;
                    if (!shot.valid() || !single.expected(px, py, owed)) continue;
                    ++checked;
                    const int off =
                        shot.distance(px, py, int(std::lround(owed[0])), int(std::lround(owed[1])),
                                      int(std::lround(owed[2])));
                    if (off > 12)
                        wrong += " cell " + std::to_string(j) + "," + std::to_string(k) +
                                 " off by " + std::to_string(off);
                }
            return checked > 0 && wrong.empty();
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(shown) << checked << " pixels checked;" << wrong;

    // Let go over the cube, where a click would add a block: the dropped drag adds nothing.
    ASSERT_TRUE(editor.key("Escape"));
    ASSERT_TRUE(moveTo(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.mouseUp(3));
    ASSERT_TRUE(editor.moveTo(farX, farY));
    EXPECT_EQ(lastRecord(editor), "");
    EXPECT_EQ(saved(), 1);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// Ctrl+V shows the copied blocks, in their own colours, with their lowest corner at the cell a
// click would add to: a copy of a cube of material 2 looks there as a single marker of
// material 2 would.
TEST_F(DragTools, ThePasteShowsItsBlocksWhereAClickWouldAddThem) {
    ASSERT_TRUE(editor.key("KP_8"));
    ASSERT_TRUE(editor.key("KP_8"));
    ASSERT_TRUE(moveTo(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.click(3));
    ASSERT_TRUE(waitFor([&] { return lastRecord(editor) == "add -1 0 0 0 0 2"; },
                        std::chrono::seconds(20)));
    ASSERT_TRUE(editor.key("e"));
    ASSERT_TRUE(press(-1.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(-1.0f, 0.5f, 0.5f, lastRecord(editor)));
    ASSERT_TRUE(editor.key("ctrl+c"));
    ASSERT_TRUE(editor.key("Escape"));
    ASSERT_TRUE(editor.key("KP_2"));
    ASSERT_TRUE(editor.key("ctrl+v"));
    ASSERT_TRUE(moveTo(-1.0f, 0.5f, 0.5f));
    model.setBlocks({{0, 0, 0, 0, 0}, {-1, 0, 0, 0, 2}});
    model.setPointer(pointerX, pointerY);
    model.setMarker({-2, 0, 0, 0, 2}, false);
    std::vector<ScreenModel::Sample> owed = model.samples(-1);
    ASSERT_FALSE(owed.empty());
    int wrong = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const Screenshot shot = editor.screenshot();
            wrong = 0;
            for (const ScreenModel::Sample& p : owed)
                if (!shot.valid() || shot.distance(p.x, p.y, int(std::lround(p.colour[0])),
                                                   int(std::lround(p.colour[1])),
                                                   int(std::lround(p.colour[2]))) > 12)
                    ++wrong;
            return wrong == 0;
        },
        std::chrono::seconds(20)))
        << wrong << " of " << owed.size() << " pixels wrong";
    ASSERT_TRUE(editor.click(3));
    EXPECT_TRUE(waitFor([&] { return lastRecord(editor).rfind("paste -2 0 0 1 1 1 ", 0) == 0; },
                        std::chrono::seconds(20)))
        << lastRecord(editor);
    EXPECT_EQ(saved(), 3);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The selection of the first cube is outlined: its edges in sight take another colour than the
// cube owes there, while the middle of its face keeps the cube's. The
// symmetry's plane across the view tints the background, and goes with N.
TEST_F(DragTools, TheSelectionOutlineAndTheSymmetryPlaneAreDrawn) {
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(farX, farY);
    ASSERT_TRUE(editor.key("e"));
    ASSERT_TRUE(press(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(release(0.0f, 0.5f, 0.5f, lastRecord(editor)));
    model.setPointer(farX, farY);
    // Just inside the edges of the cube's x face, the face in sight, where the outline's bars
    // (0.06 of a cell thick, about the edges) lie over the face; and the face's centre.
    const float edges[4][3] = {
        {0.0f, 0.02f, 0.5f}, {0.0f, 0.98f, 0.5f}, {0.0f, 0.5f, 0.02f}, {0.0f, 0.5f, 0.98f}};
    const auto owedAt = [&](float x, float y, float z, int& px, int& py, Colour& owed) {
        pixelOf(model, x, y, z, px, py);
        return model.expected(px, py, owed);
    };
    std::string wrong;
    const bool outlined = waitFor(
        [&] {
            const Screenshot shot = editor.screenshot();
            if (!shot.valid()) return false;
            wrong.clear();
            int px = 0, py = 0, outlinedEdges = 0;
            Colour owed;
            // The bars' sides are lit each its own way: over some edges the blend comes close
            // to the face's colour, so two of the four are asked for.
            for (const auto& edge : edges)
                if (owedAt(edge[0], edge[1], edge[2], px, py, owed) &&
                    shot.distance(px, py, int(std::lround(owed[0])), int(std::lround(owed[1])),
                                  int(std::lround(owed[2]))) > 12)
                    ++outlinedEdges;
            if (outlinedEdges < 2) wrong += std::to_string(outlinedEdges) + " edges outlined;";
            if (owedAt(0.0f, 0.5f, 0.5f, px, py, owed) &&
                shot.distance(px, py, int(std::lround(owed[0])), int(std::lround(owed[1])),
                              int(std::lround(owed[2]))) > 12)
                wrong += " the face's middle covered;";
            return wrong.empty();
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(outlined) << wrong;

    ASSERT_TRUE(moveTo(0.0f, 0.5f, 0.5f));
    ASSERT_TRUE(editor.key("n"));
    ASSERT_TRUE(editor.moveTo(farX, farY));
    EXPECT_TRUE(waitFor([&] {
        return editor.screenshot().distance(farX + 40, farY, clearRed, clearGreen, clearBlue) > 12;
    })) << "no plane over the background";
    ASSERT_TRUE(editor.key("n"));
    EXPECT_TRUE(waitFor([&] {
        return editor.screenshot().distance(farX + 40, farY, clearRed, clearGreen, clearBlue) <= 3;
    })) << "the plane stays";
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
