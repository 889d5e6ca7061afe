// The status line and the panel of keys in the real program's picture, against the picture owed
// by the font's bitmaps, the palette and the camera (ScreenModel): every glyph pixel where the
// layout puts it, the swatch in the material's colour, the scene darkened behind the panels, and
// the building under the pointer drawn as if they were not there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/ApplicationAddShape.h"
#include "editor/CommandLine.h"
#include "editor/EditorSession.h"
#include "editor/ScreenModel.h"
#include "gui/BitmapFont.h"

namespace velmur::test {

namespace {

constexpr int farX = 60, farY = 60;  // from the window's right edge and top: over the tool panel
constexpr double tolerance = 12.0;   // per channel: the scene's lighting is computed in floats
constexpr double panelAlpha = 153.0 / 255.0;

// A panel of text as the editor lays it out: padding 4, lines 10 pixels apart.
struct Panel {
    int left, top, width, height;
    std::vector<std::string> lines;
    int swatchColumn = -1;  // two columns of the first line, or none
    Colour swatch{};
    Colour ink{255, 255, 255};
};

// The status line along the bottom edge of the window.
Panel statusLine(const std::string& line, unsigned int material, int width = ScreenModel::width,
                 int height = ScreenModel::height) {
    const int band = BitmapFont::lineHeight - 2 + 8;
    Panel p{0, height - band, width, band, {line}};
    p.swatchColumn = static_cast<int>(line.find("material") + 11);
    const Colour c = ScreenModel::palette(material);
    p.swatch = {std::round(c[0] * 255.0), std::round(c[1] * 255.0), std::round(c[2] * 255.0)};
    return p;
}

// The status line telling of a failure: the line alone, in the failure's colour.
Panel failureLine(const std::string& line) {
    Panel p = statusLine(line, 0);
    p.swatchColumn = -1;
    const Vector4D& c = ApplicationAddShape::failureColour;
    p.ink = {c.x * 255.0, c.y * 255.0, c.z * 255.0};
    return p;
}

// The panel of keys at the top-left corner, sized to its longest line.
Panel keysPanel() {
    const std::vector<std::string> lines = ApplicationAddShape::helpLines();
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int width = static_cast<int>(longest) * BitmapFont::advance - 1 + 8;
    const int height = static_cast<int>(lines.size()) * BitmapFont::lineHeight - 2 + 8;
    return {8, 8, width, height, lines};
}

// The pixels of the panel's rectangle whose colour is not owed: a glyph pixel white, the swatch
// its colour, the rest the scene behind, darkened when shown (where the scene owes one colour).
::testing::AssertionResult showsPanel(const Screenshot& shot, const ScreenModel& model,
                                      const Panel& p, bool shown) {
    if (!shot.valid()) return ::testing::AssertionFailure() << "no screenshot";
    int wrong = 0, checked = 0;
    std::ostringstream detail;
    for (int y = p.top; y < p.top + p.height; ++y) {
        for (int x = p.left; x < p.left + p.width; ++x) {
            Colour owed;
            const int column = (x - p.left - 4) / BitmapFont::advance;
            const int line = (y - p.top - 4) / BitmapFont::lineHeight;
            const int gx = (x - p.left - 4) % BitmapFont::advance;
            const int gy = (y - p.top - 4) % BitmapFont::lineHeight;
            const bool inGrid = shown && x >= p.left + 4 && y >= p.top + 4 &&
                                line < static_cast<int>(p.lines.size());
            if (inGrid && line == 0 && p.swatchColumn >= 0 && column >= p.swatchColumn &&
                x < p.left + 4 + (p.swatchColumn + 2) * BitmapFont::advance - 1 &&
                gy < BitmapFont::glyphHeight) {
                owed = p.swatch;
            } else if (inGrid && column < static_cast<int>(p.lines[line].size()) &&
                       BitmapFont::isSet(p.lines[line][column], gx, gy)) {
                owed = p.ink;
            } else if ((x + y) % 3 == 0 && model.expected(x, y, owed)) {
                // A third of the background is enough to see a panel shifted or missing, and
                // the model's colour costs five rays a pixel.
                if (shown)
                    for (double& c : owed) c *= 1.0 - panelAlpha;
            } else {
                continue;
            }
            ++checked;
            const unsigned char* px = &shot.rgb[3 * (static_cast<size_t>(y) * shot.width + x)];
            double worst = 0.0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(px[c] - owed[c]));
            if (worst <= tolerance) continue;
            if (++wrong <= 4)
                detail << " (" << x << ", " << y << ") is " << int(px[0]) << "/" << int(px[1])
                       << "/" << int(px[2]) << ", owed " << std::lround(owed[0]) << "/"
                       << std::lround(owed[1]) << "/" << std::lround(owed[2]) << ";";
        }
    }
    if (wrong == 0 && checked > p.width * p.height / 6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " of " << checked << " pixels wrong:" << detail.str();
}

// The faces of the building and of the marker in sight, in their owed colours.
// The faces of the building and of the marker where no panel shown covers them (the panel's
// own test checks the scene behind it).
::testing::AssertionResult showsBuilding(const Screenshot& shot, const ScreenModel& model,
                                         bool marker, const Panel* over) {
    if (!shot.valid()) return ::testing::AssertionFailure() << "no screenshot";
    int wrong = 0, checked = 0;
    for (int b = marker ? -1 : 0; b < 1; ++b) {
        for (const ScreenModel::Sample& s : model.samples(b)) {
            if (over && s.x >= over->left && s.x < over->left + over->width && s.y >= over->top &&
                s.y < over->top + over->height)
                continue;
            ++checked;
            const unsigned char* px = &shot.rgb[3 * (static_cast<size_t>(s.y) * shot.width + s.x)];
            for (int c = 0; c < 3; ++c) {
                if (std::fabs(px[c] - s.colour[c]) > tolerance) {
                    ++wrong;
                    break;
                }
            }
        }
    }
    if (wrong == 0 && checked > 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " of " << checked << " pixels wrong";
}

}  // namespace

// The status line tells the mode, shape, axis, material with its swatch and the cell under the
// pointer, and changes with them; H shows the panel of keys beside the building and hides it.
TEST(EditorStatusPixels, StatusLineAndKeysShowTheToolWithoutHidingTheBuilding) {
    const std::string tail = " | 1 block | SaveTest.sav";
    struct Step {
        const char* name;
        const char* key;  // pressed first, or null
        bool onCube;      // the pointer on the cube's face towards the eye, else far from it
        std::string line;
        unsigned int material;
        bool keys;  // the panel of keys shown
    };
    const Step steps[] = {
        {"at start", nullptr, false,
         "adding | cube | axis x, orientation 0 | material 0    | cell -" + tail, 0, false},
        {"removal mode", "Delete", false,
         "removal | cube | axis x, orientation 0 | material 0    | cell -" + tail, 0, false},
        {"removal on the cube", nullptr, true,
         "removal | cube | axis x, orientation 0 | material 0    | cell 0 0 0" + tail, 0, false},
        {"adding in front of it", "Insert", true,
         "adding | cube | axis x, orientation 0 | material 0    | cell -1 0 0" + tail, 0, false},
        {"next material", "KP_8", true,
         "adding | cube | axis x, orientation 0 | material 1    | cell -1 0 0" + tail, 1, false},
        {"keys shown", "h", true,
         "adding | cube | axis x, orientation 0 | material 1    | cell -1 0 0" + tail, 1, true},
        {"keys hidden", "h", true,
         "adding | cube | axis x, orientation 0 | material 1    | cell -1 0 0" + tail, 1, false},
    };
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    double cx = 0.0, cy = 0.0;
    ASSERT_TRUE(model.project(Vector4D(0.0f, 0.5f, 0.5f, 1.0f), cx, cy));
    const int cubeFaceX = static_cast<int>(std::lround(cx));
    const int cubeFaceY = static_cast<int>(std::lround(cy));
    const Panel keys = keysPanel();
    // The panel leaves the point of the cube's face free, where the pointer goes.
    ASSERT_TRUE(keys.left + keys.width < cubeFaceX || keys.top + keys.height < cubeFaceY);
    for (const Step& step : steps) {
        if (step.key) {
            ASSERT_TRUE(editor.key(step.key)) << "case " << step.name;
        }
        const int x = step.onCube ? cubeFaceX : parkX;
        const int y = step.onCube ? cubeFaceY : parkY;
        ASSERT_TRUE(editor.moveTo(x, y)) << "case " << step.name;
        model.setPointer(x, y);
        const bool removal = std::string(step.line).rfind("removal", 0) == 0;
        if (step.onCube)
            model.setMarker({removal ? 0 : -1, 0, 0, 0, step.material}, removal);
        else
            model.clearMarker();
        const Panel status = statusLine(step.line, step.material);
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        // A few frames may pass before a key or a move is drawn.
        waitFor(
            [&] {
                const Screenshot shot = editor.screenshot();
                last = showsPanel(shot, model, status, true);
                if (last) last = showsPanel(shot, model, keys, step.keys);
                if (last)
                    last = showsBuilding(shot, model, step.onCube, step.keys ? &keys : nullptr);
                return bool(last);
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(last) << "case " << step.name;
    }
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// The window made narrower and lower, then taller than at start: the status line spans its new
// bottom edge and the cube is drawn where the camera,
// with the window's new shape, puts it.
TEST(EditorStatusPixels, StatusLineAndBuildingFollowTheResizedWindow) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1000, 600}, {800, 900}};
    const std::string line =
        "adding | cube | axis x, orientation 0 | material 0    | cell - | 1 block | SaveTest.sav";
    EditorSession editor;
    ASSERT_TRUE(editor.start()) << editor.console();
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    for (const Size& size : sizes) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        ASSERT_TRUE(editor.resize(size.width, size.height)) << name;
        ASSERT_TRUE(editor.waitForLog("[Information] window resized: " + name)) << name;
        // The pointer moves after the resize, away from the panel that would take it: the beam
        // then follows the new projection.
        const int x = size.width - farX;
        ASSERT_TRUE(editor.moveTo(x, farY + 1)) << name;
        ASSERT_TRUE(editor.moveTo(x, farY)) << name;
        model.setWindowSize(size.width, size.height);
        model.setPointer(x, farY);
        const Panel status = statusLine(line, 0, size.width, size.height);
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        waitFor(
            [&] {
                const Screenshot shot = editor.screenshot();
                last = showsPanel(shot, model, status, true);
                if (last) last = showsBuilding(shot, model, false, nullptr);
                return bool(last);
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(last) << name;
    }
    EXPECT_EQ(editor.countLog("[ERROR]"), 0);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

// A save that cannot be written and a load of what is not a save each say so in red in the
// status line, until the next key brings the usual line back.
TEST(EditorStatusPixels, AFailedSaveOrLoadIsSaidInRedUntilTheNextKey) {
    EditorSession editor;
    const std::string file = editor.rootDir() + "house.sav";
    ASSERT_TRUE(editor.start({file})) << editor.console();
    ASSERT_TRUE(editor.moveTo(parkX, parkY));
    ScreenModel model;
    model.setBlocks({{0, 0, 0, 0, 0}});
    model.setPointer(parkX, parkY);
    struct Case {
        const char* name;
        const char* key;
        std::string line;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        // The save is written beside the file first: a folder in that place cannot be.
        {"save", "F3", "save failed: cannot create " + file + ".tmp",
         [&] { std::filesystem::create_directory(file + ".tmp"); }},
        {"load", "F4", "load failed: " + file + " is not a building's save",
         [&] { std::ofstream(file) << "not a building\n"; }},
    };
    const Panel usual = statusLine(
        "adding | cube | axis x, orientation 0 | material 0    | cell - | 1 block | house.sav", 0);
    for (const Case& c : cases) {
        c.prepare();
        for (const char* key : {c.key, "Insert"}) {
            ASSERT_TRUE(editor.key(key)) << "case " << c.name;
            const Panel owed = key == c.key ? failureLine(c.line) : usual;
            ::testing::AssertionResult last = ::testing::AssertionFailure();
            waitFor(
                [&] {
                    last = showsPanel(editor.screenshot(), model, owed, true);
                    return bool(last);
                },
                std::chrono::seconds(20));
            EXPECT_TRUE(last) << "case " << c.name << ", after " << key;
        }
    }
    EXPECT_EQ(editor.countLog("[ERROR]"), 2);
    EXPECT_EQ(editor.close(), 0) << editor.console();
}

}  // namespace velmur::test
