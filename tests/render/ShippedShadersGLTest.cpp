/*
 * Builds each shipped shader program from its definition under data/Shaders of VELMUR_SOURCE_DIR,
 * or of the working directory when that is unset. Checks that each program compiles cleanly and
 * has its includes expanded, and that its rendered output shows lighting, fog, palette lookup by
 * material code, texture sampling and translucent highlights as expected. The fixture sets
 * identity matrices with a depth scale and a view shifted by -3, then uploads a screen-filling
 * triangle. render pushes every uniform from the fixture's fields before drawing and reading the
 * centre pixel, so tests change light, phong or fog first and then call render.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "render/GLHeaders.h"
#include "render/PaletteTexture.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// Every program loaded by name; the build and fog tests run over all ten.
const char* const kShipped[] = {"Wood",  "Soil", "Hull",        "Explosion", "Selection",
                                "Laser", "Leaf", "MapTextured", "Multi",     "Marker"};

// The shipped shaders seen by a camera 3 units away from a screen-filling face whose normal
// points at it; fog and light as the application sets them unless a test changes them.
class ShippedShadersGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        // The manager is a singleton, so this path holds for every later getProgram call.
        ShaderProgramManager::getInstance()->setPath(std::string(root ? root : ".") +
                                                     "/data/Shaders/");
        projection.setI4();
        // Column-major with identity elsewhere, eye depth -3 becomes clip z -0.3 while w stays 1,
        // well inside -1 to 1.
        projection.m[10] = 0.1f;  // keeps the face, 3 units deep, inside the clip volume
        view.setI4();
        // Translation along -z, matching the camera position at z 3 set below.
        view.m[14] = -3.0f;
        object.setI4();
        upload(screen, screenTriangle());
    }

    ShaderProgramBase* program(const char* name) {
        // Silences the build log; the build test uses its own capture to inspect it.
        CoutCapture quiet;
        return static_cast<ShaderProgramBase*>(
            ShaderProgramManager::getInstance()->getProgram(name));
    }

    // Draws the face with the program and returns the centre pixel.
    Pixel render(ShaderProgramBase* p) {
        // The program is made current before its uniforms are set, since tests switch programs
        // between draws.
        ShaderProgramManager::getInstance()->useProgram(p);
        p->setMatrixProjection(&projection);
        p->setMatrixView(&view);
        p->setMatrixObject(&object);
        p->setLight(&light);
        p->setCamera(&camera);
        p->setPhong(&phong);
        p->setFogColor(&fogColour);
        p->setFogStart(fogStart);
        p->setFogEnd(fogEnd);
        {
            CoutCapture quiet;
            p->setColors(palette, 6);
        }
        // Clearing to transparent black means any colour at the centre came from the draw.
        clear(0, 0, 0, 0);
        screen.draw();
        return pixel(kWidth / 2, kHeight / 2);
    }

    Matrix4D projection, view, object;
    Vector4D light{0.0f, 0.0f, -1.0f, 0.0f};  // travelling towards the face
    Vector4D camera{0.0f, 0.0f, 3.0f, 1.0f};
    Vector4D phong{0.2f, 0.8f, 0.8f, 2.0f};
    Vector4D fogColour{0.5f, 0.5f, 0.6f, 1.0f};
    // Far beyond the face 3 units away, so default draws are unfogged; the fog test narrows this
    // to 1 to 2.
    float fogStart = 700.0f, fogEnd = 1000.0f;
    // Six colours sent as the uniform array: material codes 0 to 5 in Multi take these, the others
    // take the palette texture.
    Vector4D palette[6] = {{0.45f, 0.55f, 0.45f, 0.5f}, {0.85f, 0.95f, 1.0f, 1.0f},
                           {0.0f, 0.0f, 0.0f, 0.5f},    {1.0f, 1.0f, 1.0f, 1.0f},
                           {0.45f, 0.25f, 0.0f, 0.5f},  {0.2f, 0.4f, 0.8f, 1.0f}};
    GLBaseStructure screen;
};

// Sum of the three colour channels, alpha ignored: 0 to 765.
int brightness(const Pixel& p) { return p.r + p.g + p.b; }

TEST_F(ShippedShadersGLTest, EveryProgramBuildsFromItsDefinition) {
    for (const char* name : kShipped) {
        CoutCapture capture;
        auto* p = ShaderProgramManager::getInstance()->getProgram(name);
        // Prints the captured build log on failure so the cause is visible.
        ASSERT_NE(p, nullptr) << "case " << name << "\n" << capture.str();
        // Either spelling of the error tag counts as a failure.
        EXPECT_FALSE(capture.contains("[ERROR]") || capture.contains("[Error]"))
            << "case " << name << "\n"
            << capture.str();
        EXPECT_FALSE(capture.contains("unable to open shader definition file")) << "case " << name;
        EXPECT_TRUE(capture.contains("[Information] vertex is being processed")) << "case " << name;
        EXPECT_TRUE(capture.contains("[Information] fragment is being processed"))
            << "case " << name;
        // No binding message may name the position or normal attribute.
        for (const char* attribute : {"in_Position", "in_Normal"})
            EXPECT_FALSE(capture.contains(std::string("binding of attribute ") + attribute))
                << "case " << name;
        // The shared code came in through the preprocessor.
        for (Shader* shader : {p->getVertex(), p->getFragment()})
            EXPECT_EQ(shader->getSource().find("#include"), std::string::npos) << "case " << name;
        // transformVertex lives in the shared code, so finding it shows the include was pasted in.
        EXPECT_NE(p->getVertex()->getSource().find("transformVertex"), std::string::npos)
            << "case " << name;
    }
}

TEST_F(ShippedShadersGLTest, LitProgramsAreBrighterFacingTheLight) {
    // Only these six are checked against the light; the other four shipped programs are not.
    for (const char* name : {"Wood", "Soil", "Hull", "Selection", "Leaf", "Multi"}) {
        ShaderProgramBase* p = program(name);
        ASSERT_NE(p, nullptr) << "case " << name;
        light = Vector4D(0.0f, 0.0f, -1.0f, 0.0f);
        Pixel lit = render(p);
        // Reversing the light's direction turns the face away from it.
        light = Vector4D(0.0f, 0.0f, 1.0f, 0.0f);
        Pixel unlit = render(p);
        // Lit must exceed unlit by more than 30 summed levels, and unlit must still show some
        // ambient colour.
        EXPECT_GT(brightness(lit), brightness(unlit) + 30)
            << "case " << name << ": " << lit << " against " << unlit;
        EXPECT_GT(brightness(unlit), 0) << "case " << name << ": ambient light is missing";
    }
}

TEST_F(ShippedShadersGLTest, EveryProgramFadesIntoTheFogWithDistance) {
    // Fog colour 0.5, 0.5, 0.6 in bytes: 127.5 rounds to 128 and 0.6 gives 153; alpha is cleared
    // on both sides.
    const Pixel fog{128, 128, 153, 0};
    for (const char* name : kShipped) {
        ShaderProgramBase* p = program(name);
        ASSERT_NE(p, nullptr) << "case " << name;
        fogStart = 700.0f, fogEnd = 1000.0f;
        Pixel plain = render(p);
        // The face is 3 units from the camera, past a fog end of 2, so it should show only fog
        // colour.
        fogStart = 1.0f, fogEnd = 2.0f;
        Pixel fogged = render(p);
        fogged.a = 0;
        EXPECT_TRUE(fogged.near(fog, 1)) << "case " << name << ": " << fogged;
        plain.a = 0;
        // With fog starting at 700, the plain draw must stay more than 4 levels from the fog
        // colour.
        EXPECT_FALSE(plain.near(fog, 4)) << "case " << name << ": " << plain;
    }
}

// Codes 0 to 5 take the uniform array's colours, the others the palette texture's entry; codes
// wrap around 256.
TEST_F(ShippedShadersGLTest, MultiColoursEachTriangleFromThePaletteByMaterialCode) {
    ShaderProgramBase* p = program("Multi");
    ASSERT_NE(p, nullptr);
    phong = Vector4D(1.0f, 0.0f, 0.0f, 1.0f);  // ambient only: the palette colour itself
    std::vector<Vector4D> entries(PaletteTexture::size);
    for (unsigned int i = 0; i < PaletteTexture::size; ++i)
        entries[i] = Vector4D(i / 255.0f, (255 - i) / 255.0f, (i * 7 % 256) / 255.0f, 1.0f);
    PaletteTexture texture;
    texture.upload(entries.data());
    ShaderProgramManager::getInstance()->useProgram(p);
    // Called after the program is made current, so the palette texture is tied to it.
    PaletteTexture::useIn(*p);
    struct Case {
        int code;
        Vector4D expected;
    } cases[] = {{0, palette[0]},     {5, palette[5]},   {6, entries[6]},   {200, entries[200]},
                 {255, entries[255]}, {256, palette[0]}, {262, entries[6]}, {-1, entries[255]}};
    for (const Case& c : cases) {
        std::vector<Corner> corners = screenTriangle();
        // Every corner carries the same code so the whole triangle has one material.
        for (Corner& corner : corners) corner.material = c.code;
        upload(screen, corners);
        // Rounds a 0 to 1 channel to a byte: 0.5 gives 128.
        auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
        const Vector4D& e = c.expected;
        EXPECT_TRUE(render(p).near({byte(e.x), byte(e.y), byte(e.z), byte(e.w)}, 1))
            << "case " << c.code << ": " << render(p);
    }
}

TEST_F(ShippedShadersGLTest, MapTexturedShowsTheTexture) {
    const Pixel quadrants[4] = {
        {200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {220, 220, 40, 255}};
    std::vector<unsigned char> image;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // Rows 0 to 3 take quadrants 0 and 1, rows 4 to 7 take 2 and 3, split by column at 4.
            const Pixel& q = quadrants[(y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)];
            image.insert(image.end(), {q.r, q.g, q.b, q.a});
        }
    ASSERT_EQ(lodepng::encode(scratchDirectory() + "/checker.png", image, 8, 8), 0u);
    // The scratch directory becomes the texture path so the name checker finds the file just
    // written.
    TextureManager::getInstance()->setPath(scratchDirectory() + "/");
    TextureBase* texture;
    {
        CoutCapture quiet;
        texture = TextureManager::getInstance()->getTexture("checker");
    }
    ASSERT_NE(texture, nullptr);
    ShaderProgramBase* p = program("MapTextured");
    ASSERT_NE(p, nullptr);
    phong = Vector4D(1.0f, 0.0f, 0.0f, 1.0f);
    upload(screen, screenQuad());
    ShaderProgramManager::getInstance()->useProgram(p);
    // The sampler reads texture unit 0.
    p->setTextureSampler(0);
    texture->activateDraw();
    render(p);
    texture->unbind();
    // Quarter and three-quarter points, giving the centres of the four quadrants in the image's
    // order.
    const int a = kWidth / 4, b = 3 * kWidth / 4;
    const int spots[4][2] = {{a, a}, {b, a}, {a, b}, {b, b}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pixel(spots[i][0], spots[i][1]).near(quadrants[i], 1))
            << "quadrant " << i << ": " << pixel(spots[i][0], spots[i][1]);
}

TEST_F(ShippedShadersGLTest, HighlightsAreTranslucent) {
    for (const char* name : {"Laser", "Selection"}) {
        ShaderProgramBase* p = program(name);
        ASSERT_NE(p, nullptr) << "case " << name;
        Pixel glow = render(p);
        // Alpha must lie strictly between 40 and 240, and the colour must be clearly bright.
        EXPECT_GT(glow.a, 40) << "case " << name;
        EXPECT_LT(glow.a, 240) << "case " << name;
        EXPECT_GT(brightness(glow), 150) << "case " << name << ": " << glow;
    }
}

}  // namespace
}  // namespace velmur::test
