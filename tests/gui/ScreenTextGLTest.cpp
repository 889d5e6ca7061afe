// Text and panels of the GUI drawn by the Text program, against the picture owed by the font's
// bitmaps: each glyph pixel where the layout puts it, rectangles blended over what lies below.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "gui/BitmapFont.h"
#include "gui/ScreenText.h"
#include "gui/WindowText.h"
#include "math/Vector4D.h"
#include "render/GLHeaders.h"
#include "render/ShaderProgramManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

using Rgb = std::array<double, 3>;  // 0 … 255

const Vector4D white{1.0f, 1.0f, 1.0f, 1.0f};
const Rgb grey{127.5, 127.5, 127.5};

// What blending a colour of that alpha over `below` gives.
Rgb over(const Vector4D& colour, const Rgb& below) {
    const double a = std::round(colour.w * 255.0) / 255.0;
    return {colour.x * 255.0 * a + below[0] * (1 - a), colour.y * 255.0 * a + below[1] * (1 - a),
            colour.z * 255.0 * a + below[2] * (1 - a)};
}

// Whether the glyph pixel of a line of text at (x, y) and that scale covers window pixel (px, py).
bool inText(const std::string& text, int x, int y, int scale, int px, int py) {
    if (py < y || px < x) return false;
    const int column = (px - x) / (BitmapFont::advance * scale);
    if (column >= static_cast<int>(text.size())) return false;
    const int gx = (px - x) % (BitmapFont::advance * scale) / scale;
    const int gy = (py - y) / scale;
    return BitmapFont::isSet(text[column], gx, gy);
}

class ScreenTextGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        ShaderProgramManager::getInstance()->setPath(std::string(root ? root : ".") +
                                                     "/data/Shaders/");
    }

    // Window pixels (y down) whose colour differs from the owed one, the first few described.
    ::testing::AssertionResult looksLike(const std::function<Rgb(int x, int y)>& owed) {
        int wrong = 0;
        std::ostringstream detail;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Pixel p = pixel(x, kHeight - 1 - y);
                const Rgb o = owed(x, y);
                const int got[3] = {p.r, p.g, p.b};
                bool same = true;
                for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - o[c]) <= 2.0;
                if (!same && ++wrong <= 4)
                    detail << " (" << x << ", " << y << ") is " << p << ", owed " << o[0] << "/"
                           << o[1] << "/" << o[2] << ";";
            }
        }
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels wrong:" << detail.str();
    }

    bool draw(ScreenText& text) {
        CoutCapture quiet;  // the program's first build lists the engine uniforms it lacks
        return text.draw();
    }
};

TEST_F(ScreenTextGLTest, GlyphsAreDrawnPixelForPixelWhereAsked) {
    const struct {
        const char* name;
        std::string text;
        int x, y, scale;
    } cases[] = {
        {"capitals and digits", "AZ09", 1, 2, 1},
        {"descenders and punctuation", "gy,;_|", 30, 40, 1},
        {"doubled", "k#~", 3, 20, 2},
        {"unprintable as ?", "a\tb", 20, 5, 3},
        {"beyond the right edge", "WWWWWWWWWWWW", 40, 50, 1},
    };
    for (const auto& c : cases) {
        clear(0.5f, 0.5f, 0.5f, 1.0f);
        ScreenText text;
        text.addText(c.x, c.y, c.text, white, c.scale);
        ASSERT_TRUE(draw(text)) << "case " << c.name;
        std::string shown = c.text;
        for (char& ch : shown) ch = BitmapFont::drawn(ch);
        EXPECT_TRUE(looksLike([&](int x, int y) {
            return inText(shown, c.x, c.y, c.scale, x, y) ? Rgb{255, 255, 255} : grey;
        })) << "case "
            << c.name;
    }
}

// A translucent panel darkens what lies below it; text added after it is drawn over it; the
// depth test, culling and blending are left as they were found.
TEST_F(ScreenTextGLTest, RectanglesBlendAndLaterItemsLieOnTop) {
    const Vector4D panel{0.0f, 0.0f, 0.0f, 0.6f};
    const Vector4D swatch{1.0f, 0.0f, 0.0f, 1.0f};
    for (bool on : {false, true}) {
        for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND}) {
            if (on)
                glEnable(capability);
            else
                glDisable(capability);
        }
        clear(0.5f, 0.5f, 0.5f, 1.0f);
        ScreenText text;
        text.addRectangle(4, 10, 50, 20, panel);
        text.addText(6, 12, "Hi", white, 2);
        text.addRectangle(40, 12, 8, 8, swatch);
        ASSERT_TRUE(draw(text));
        EXPECT_EQ(text.quadCount(), 4);
        EXPECT_TRUE(looksLike([&](int x, int y) {
            if (x >= 40 && x < 48 && y >= 12 && y < 20) return Rgb{255, 0, 0};
            if (inText("Hi", 6, 12, 2, x, y)) return Rgb{255, 255, 255};
            if (x >= 4 && x < 54 && y >= 10 && y < 30) return over(panel, grey);
            return grey;
        })) << "case states "
            << (on ? "on" : "off");
        for (GLenum capability : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND})
            EXPECT_EQ(glIsEnabled(capability) == GL_TRUE, on)
                << "case states " << (on ? "on" : "off") << ", capability " << capability;
    }
}

// A window of text: background over its whole rectangle, lines on the grid of the font from
// the padding on, a box over cells of a line; hidden, it draws nothing.
TEST_F(ScreenTextGLTest, WindowTextLaysOutLinesAndBoxesOnItsGrid) {
    WindowText window;
    window.setLines({"ab", "c?"});
    window.setBoxes({{1, 1, 2, Vector4D(0.0f, 0.0f, 1.0f, 1.0f)}});
    window.setPosition(5, 6);
    window.setSize(window.fittingWidth(), window.fittingHeight());
    // Two glyphs and a space between them, one line and a line gap, padding of 4 around.
    EXPECT_EQ(window.fittingWidth(), 2 * BitmapFont::advance - 1 + 8);
    EXPECT_EQ(window.fittingHeight(), 2 * BitmapFont::lineHeight - 2 + 8);

    clear(0.5f, 0.5f, 0.5f, 1.0f);
    {
        CoutCapture quiet;
        window.draw();
    }
    EXPECT_TRUE(looksLike([](int, int) { return grey; })) << "case hidden";

    window.setVisible(true);
    {
        CoutCapture quiet;
        window.draw();
    }
    const int boxLeft = 5 + 4 + BitmapFont::advance;
    const int boxTop = 6 + 4 + BitmapFont::lineHeight;
    EXPECT_TRUE(looksLike([&](int x, int y) {
        if (x >= boxLeft && x < boxLeft + 2 * BitmapFont::advance - 1 && y >= boxTop &&
            y < boxTop + BitmapFont::glyphHeight)
            return Rgb{0, 0, 255};
        if (inText("ab", 9, 10, 1, x, y) || inText("c?", 9, 10 + BitmapFont::lineHeight, 1, x, y))
            return Rgb{255, 255, 255};
        if (x >= 5 && x < 5 + window.getWidth() && y >= 6 && y < 6 + window.getHeight())
            return over(window.background, grey);
        return grey;
    })) << "case shown";
}

}  // namespace
}  // namespace velmur::test
