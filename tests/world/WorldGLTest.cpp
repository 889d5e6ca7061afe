// The world against a real GL context: the parameters every program receives, the frame's
// drawing order and blending, the sky dome, the highlight of the picked face and the beam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/Shape.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur::test {
namespace {

// Places the object; uses every parameter of the world so that none is optimised away.
const char* const kVertex = R"(#version 330 core
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_UV;
in int in_Material;
uniform mat4 projection;
uniform mat4 modelview;
uniform mat4 refObject;
void main() { gl_Position = projection * modelview * refObject * vec4(in_Position, 1.0); }
)";
const char* const kFragment = R"(#version 330 core
uniform vec3 light;
uniform vec3 camera;
uniform vec4 phong;
uniform vec4 fogcolor;
uniform float fogstart;
uniform float fogend;
uniform vec4 color1;
out vec4 fragColour;
void main() {
    float all = light.x + camera.x + phong.x + fogcolor.x + fogstart + fogend;
    fragColour = all == 12345.0 ? vec4(0.0) : color1;
}
)";

PFNGLGETUNIFORMFVPROC pglGetUniformfv = nullptr;

class WorldGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        pglGetUniformfv =
            reinterpret_cast<PFNGLGETUNIFORMFVPROC>(glfwGetProcAddress("glGetUniformfv"));
        ASSERT_NE(pglGetUniformfv, nullptr);
        manager = ShaderProgramManager::getInstance();
        // Programs are looked up under a directory without shaders unless a test says otherwise.
        manager->setPath(scratchDirectory() + "/");
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override {
        // The world's GL buffers go while the context and the programs still exist.
        world.reset();
        GLFixture::TearDown();
    }

    // A made program of the test, registered in the manager under name.
    ShaderProgramBase* addProgram(const std::string& name) {
        CoutCapture quiet;
        ShaderProgramBase* program = buildProgram(kVertex, kFragment);
        if (program != nullptr) {
            program->codeName = name;
            manager->getPrograms()[name] = program;
        }
        return program;
    }

    // The values of a float uniform of the program, as GL holds them.
    std::vector<float> uniform(ShaderProgramBase* program, int location, int count) {
        std::vector<float> values(16, -1.0f);
        pglGetUniformfv(program->getProgramRaw(), location, values.data());
        values.resize(count);
        return values;
    }

    static std::vector<float> values(const float* v, int count) {
        return std::vector<float>(v, v + count);
    }

    // Every world parameter as the program holds it matches the world's own value.
    void expectParameters(ShaderProgramBase* p, const std::string& what) {
        const World& w = *world;
        EXPECT_EQ(uniform(p, p->projectMatrixLoc, 16), values(w.projection.m, 16)) << what;
        EXPECT_EQ(uniform(p, p->modelviewMatrixLoc, 16), values(w.view.m, 16)) << what;
        EXPECT_EQ(uniform(p, p->lightVecLoc, 3), values(&w.mainLight.x, 3)) << what;
        EXPECT_EQ(uniform(p, p->cameraVecLoc, 3), values(&w.camera.x, 3)) << what;
        EXPECT_EQ(uniform(p, p->phongVecLoc, 4), values(&w.phong.x, 4)) << what;
        EXPECT_EQ(uniform(p, p->fogVecLoc, 4), values(&w.fogColor.x, 4)) << what;
        EXPECT_EQ(uniform(p, p->fogStartLoc, 1), std::vector<float>{w.fogStart}) << what;
        EXPECT_EQ(uniform(p, p->fogEndLoc, 1), std::vector<float>{w.fogEnd}) << what;
    }

    // A flat square of the given colour, side 2 × half, at depth z, facing the camera.
    Shape3D* square(float half, float z, const Vector4D& colour, ShaderProgramBase* program) {
        auto* mesh = new Shape();
        mesh->addQuad(Vector4D(-half, -half, z, 1), Vector4D(half, -half, z, 1),
                      Vector4D(half, half, z, 1), Vector4D(-half, half, z, 1), nullptr, false,
                      nullptr, nullptr, nullptr, nullptr);
        auto* object = new Shape3D(mesh);
        object->setShaderProgram(program);
        object->colored = true;
        object->colors[0] = colour;
        EXPECT_TRUE(object->make());
        return object;
    }

    static unsigned int currentGLProgram() {
        GLint name = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &name);
        return static_cast<unsigned int>(name);
    }

    // The world with the shaders shipped with the program, "Laser" among them.
    void useShippedShaders() {
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        world->setPath(std::string(root ? root : ".") + "/data/");
    }

    ShaderProgramManager* manager = nullptr;
    std::unique_ptr<World> world = std::make_unique<World>();
};

TEST_F(WorldGLTest, SetupSendsEveryParameterToEveryProgram) {
    ShaderProgramBase* first = addProgram("First");
    ShaderProgramBase* second = addProgram("Second");
    ASSERT_TRUE(first && second);
    world->setProjection(0.7f, 64, 64, 0.5f, 80.0f);
    world->moveToWorld(1, 2, 3);
    world->rotY(0.4f);
    world->setMainLight(Vector4D(3, -1, -1, 1));
    world->setPhong(Vector4D(0.2f, 0.8f, 0.8f, 2));
    world->setFogColor(Vector4D(0.5f, 0.5f, 0.6f, 1));
    world->setFogStart(56);
    world->setFogEnd(80);
    {
        CoutCapture quiet;  // the manager reports the missing "Laser"
        world->setup();
    }
    EXPECT_NEAR(world->getMainLight().norm3D(), 1.0f, 1e-6f) << "light normalised by setup";
    EXPECT_TRUE(world->selectionHidden) << "no laser program, no highlight";
    expectParameters(first, "first program");
    expectParameters(second, "second program");
    EXPECT_EQ(manager->getCurrentProgram(), second) << "the last program is left current";
    EXPECT_EQ(currentGLProgram(), second->getProgramRaw());
}

TEST_F(WorldGLTest, OneProgramCanBeInitialisedAlone) {
    world->setPath("/data/dir/");
    EXPECT_EQ(manager->getPath(), "/data/dir/Shaders/");
    EXPECT_EQ(world->getPath(), "/data/dir/");

    ShaderProgramBase* other = addProgram("Other");
    ShaderProgramBase* program = addProgram("Program");
    ASSERT_TRUE(other && program);
    manager->useProgram(other);
    world->setProjection(0.7f, 64, 64, 0.5f, 80.0f);
    world->moveToWorld(-1, 0, 2);
    world->setFogStart(3);
    world->initializeShaderProgram(program);
    expectParameters(program, "initialised program");
    EXPECT_EQ(manager->getCurrentProgram(), program);
    EXPECT_EQ(currentGLProgram(), program->getProgramRaw());
}

TEST_F(WorldGLTest, UpdatePushesWhatChangedToEveryProgram) {
    ShaderProgramBase* first = addProgram("First");
    ASSERT_TRUE(first);
    world->setProjection(0.7f, 64, 64, 0.5f, 80.0f);
    {
        CoutCapture quiet;
        world->setup();
    }
    ShaderProgramBase* late = addProgram("Late");  // made after setup
    ASSERT_TRUE(late);
    world->update();  // setup leaves the parameters marked: the first update sends them again

    // Nothing changed: nothing is sent.
    manager->useProgram(first);
    first->setFogEnd(999);
    world->update();
    EXPECT_EQ(uniform(first, first->fogEndLoc, 1), std::vector<float>{999});

    // One parameter changed: all of them are sent again, to every program.
    world->setFogStart(12);
    world->update();
    EXPECT_FALSE(world->parametersChanged);
    EXPECT_EQ(uniform(first, first->fogEndLoc, 1), std::vector<float>{world->getFogEnd()});
    EXPECT_EQ(uniform(late, late->fogStartLoc, 1), std::vector<float>{12});

    // The camera moved: view and eye reach every program, the late one included.
    world->moveToWorld(4, 5, 6);
    CoutCapture cap;
    world->verbose = true;
    world->update();
    world->verbose = false;
    expectParameters(first, "first program after the move");
    expectParameters(late, "program made after setup");
    const std::vector<std::string> lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Address of shader being updated: ", 0), 0u);
    EXPECT_NE(lines[0].find(" / name of shader being updated: First"), std::string::npos);
    EXPECT_NE(lines[1].find(" / name of shader being updated: Late"), std::string::npos);
    EXPECT_EQ(manager->getCurrentProgram(), late);
}

TEST_F(WorldGLTest, BlendedObjectsAreDrawnOverThePlainOnes) {
    ShaderProgramBase* flat = addProgram("Flat");
    ASSERT_TRUE(flat);
    world->setProjection(1.0f, kWidth, kHeight, 0.5f, 100.0f);
    {
        CoutCapture quiet;
        world->setup();
    }
    // The name puts the glass first; a plain wall drawn after it would hide it.
    Shape3D* glass = square(10, -4, Vector4D(0, 0, 1, 0.5f), flat);
    glass->elementType = 2;
    world->addElement("a glass", glass);
    world->addElement("b wall", square(10, -5, Vector4D(1, 0, 0, 1), flat));
    world->update();
    world->draw();
    EXPECT_TRUE(pixel(32, 32).near(Pixel{128, 0, 128, 191}, 2)) << pixel(32, 32);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is only on for the blended pass";
}

TEST_F(WorldGLTest, SkyDomeIsDrawnFirstAndStaysAroundTheEye) {
    ShaderProgramBase* flat = addProgram("Flat");
    ASSERT_TRUE(flat);
    world->setProjection(1.0f, kWidth, kHeight, 0.5f, 100.0f);
    {
        CoutCapture quiet;
        world->setup();
    }
    world->setSkyDome(square(200, -60, Vector4D(0, 1, 0, 1), flat));
    world->addElement("thing", square(0.5f, -5, Vector4D(1, 0, 0, 1), flat));
    world->update();
    world->draw();
    EXPECT_EQ(pixel(32, 32), (Pixel{255, 0, 0, 255})) << "the object over the dome";
    EXPECT_EQ(pixel(2, 2), (Pixel{0, 255, 0, 255})) << "the dome around it";

    // Far from where the dome was made: without following the eye it would be out of reach.
    world->moveToWorld(0, 0, 500);
    world->update();
    clear(0, 0, 0, 0);
    world->draw();
    EXPECT_EQ(pixel(2, 2), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixel(32, 32), (Pixel{0, 255, 0, 255})) << "the object is now too far";
}

TEST_F(WorldGLTest, PickedFaceIsHighlightedOnlyWithTheLaserProgram) {
    // A hidden cube whose front face, at distance 2, fills the middle of the view.
    world->setProjection(0.5f, kWidth, kHeight, 0.5f, 100.0f);
    auto pickAndDraw = [&]() {
        Shape3D* cube = makeCube(Vector4D(-0.5f, -0.5f, -3, 1));
        cube->hide();
        world->addElement("cube", cube);
        world->update();
        EXPECT_EQ(world->pickObject(26, 26), cube);
        clear(0, 0, 0, 0);
        world->draw();
    };
    {
        CoutCapture quiet;
        world->setup();
    }
    pickAndDraw();
    EXPECT_FALSE(world->selectionShown);
    EXPECT_EQ(pixel(26, 37), (Pixel{0, 0, 0, 0})) << "no laser program, no highlight";

    world = std::make_unique<World>();
    world->setProjection(0.5f, kWidth, kHeight, 0.5f, 100.0f);
    useShippedShaders();
    {
        CoutCapture quiet;
        world->setup();
    }
    ASSERT_FALSE(world->selectionHidden);
    EXPECT_EQ(world->selection.shaderProgram, manager->getProgram("Laser"));
    EXPECT_EQ(world->beam.shaderProgram, manager->getProgram("Laser"));
    pickAndDraw();
    EXPECT_TRUE(world->selectionShown);
    // The picked point is in the upper left half of the face: that triangle alone is lit.
    EXPECT_GT(pixel(26, 37).r, 100) << pixel(26, 37);
    EXPECT_EQ(pixel(37, 26), (Pixel{0, 0, 0, 0})) << "the other half of the face";
    EXPECT_EQ(pixel(2, 2), (Pixel{0, 0, 0, 0})) << "outside the face";

    // A pick in empty space selects nothing but leaves the highlight where it was.
    const Pixel lit = pixel(26, 37);
    EXPECT_EQ(world->pickObject(2, 2), nullptr);
    clear(0, 0, 0, 0);
    world->draw();
    EXPECT_EQ(pixel(26, 37), lit);
}

TEST_F(WorldGLTest, BeamRunsFromBelowTheEyeAlongThePickRay) {
    world->setProjection(1.0f, kWidth, kHeight, 0.5f, 100.0f);
    useShippedShaders();
    {
        CoutCapture quiet;
        world->setup();
    }
    world->update();
    world->moveSelectionBeam(32, 32);
    ASSERT_TRUE(world->beamActive);
    // From (0, -0.4, -0.8) to (0, 0, -100), radius 0.05.
    EXPECT_NEAR(world->beam.limitMax.z, -0.8f, 0.06f);
    EXPECT_NEAR(world->beam.limitMin.z, -100.0f, 0.06f);
    EXPECT_NEAR(world->beam.limitMin.y, -0.45f, 0.06f);
    EXPECT_NEAR(world->beam.limitMax.y, 0.05f, 0.06f);
    EXPECT_EQ(world->beam.structure->getIndexCount(),
              3 * static_cast<int>(world->beam.shape->triangles.size()));

    world->draw();
    int below = 0, above = 0;
    const std::vector<Pixel> pixels = readPixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[y * kWidth + x] != Pixel{0, 0, 0, 0}) (y < kHeight / 2 ? below : above)++;
    EXPECT_GT(below, 10) << "the beam rises from the bottom of the view";
    EXPECT_EQ(above, 0) << "and ends at the picked pixel";
}

}  // namespace
}  // namespace velmur::test
