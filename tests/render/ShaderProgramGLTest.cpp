/*
 * Exercises ShaderProgramBase on a live GL context: failed builds and the lines they print,
 * warnings for uniforms and attributes the shaders lack, setters aimed at missing and present
 * uniforms, the verbose make dump, and replacing owned or borrowed shaders. Printed output is
 * caught with CoutCapture and compared line by line or prefix by prefix. Uniform values are
 * checked by drawing a full-screen triangle whose colour a show uniform picks from the uploaded
 * values, then reading one pixel back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "render/GLHeaders.h"
#include "render/RenderTestSupport.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// Declares only in_Position and no uniform, so a program built with kWhiteFragment lacks every
// standard uniform and the in_Normal, in_UV and in_Material attributes.
const char* kPositionVertex = R"(#version 330 core
in vec3 in_Position;
void main() { gl_Position = vec4(in_Position, 1.0); })";
const char* kWhiteFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0); })";

class ShaderProgramGLTest : public GLFixture {};

// The link case declares helper() without a body, so both stages compile and only linking fails;
// in the no-vertex case, make fails before the fragment is made.
TEST_F(ShaderProgramGLTest, BuildFailuresWriteTheirMessagesAndTheInfoLog) {
    struct Case {
        const char* name;
        const char* vertex;              // null: no vertex shader
        const char* fragment;            // null: no fragment shader
        std::vector<std::string> lines;  // prefixes, in order
        bool fragmentMade;               // make() of the fragment shader was run
    } cases[] = {
        {"vertex does not compile",
         "#version 330 core\nvoid main() { oops }",
         kWhiteFragment,
         {"[ERROR] Failed to compile vertex shader",
          "[ERROR] OPENGL ERROR type shader: ", "[Error] failed to make vertices shader"},
         false},
        {"fragment does not compile",
         kPositionVertex,
         "#version 330 core\nvoid main() { oops }",
         {"[ERROR] Failed to compile fragment shader",
          "[ERROR] OPENGL ERROR type shader: ", "[Error] failed to make fragment shader"},
         true},
        {"stages do not link",
         "#version 330 core\nvoid helper();\nvoid main() { helper(); gl_Position = vec4(0.0); }",
         kWhiteFragment,
         {"[Error] failed to link shader program", "[ERROR] OPENGL ERROR type Program: "},
         true},
        {"no vertex shader",
         nullptr,
         kWhiteFragment,
         {"[Error] failed to use vertices shader"},
         false},
        {"no fragment shader",
         kPositionVertex,
         nullptr,
         {"[Error] failed to use fragment shader"},
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh program, so state left by one failed make cannot affect the next.
        ShaderProgramBase program;
        if (c.vertex) program.setVertexOwned(new ShaderVertex(c.vertex));
        if (c.fragment) program.setFragmentOwned(new ShaderFragment(c.fragment));
        CoutCapture capture;
        EXPECT_FALSE(program.make()) << "case " << c.name;
        std::vector<std::string> lines = capture.lines();
        int at = 0;
        for (const std::string& prefix : c.lines) {
            // at carries over between prefixes, so each prefix must be found after the one before;
            // the ++at below also stops one line from matching two prefixes.
            at = findLine(lines, prefix, at);
            ASSERT_GE(at, 0) << "case " << c.name << ": no line " << prefix << "\n"
                             << capture.str();
            // The GL info log follows the info-log prefixes.
            if (prefix.find("OPENGL ERROR") != std::string::npos) {
                // The size must exceed the prefix end plus one, so at least two characters follow
                // the first occurrence of the prefix anywhere in the output; a prefix followed
                // only by a line break fails.
                EXPECT_GT(capture.str().size(), capture.str().find(prefix) + prefix.size() + 1)
                    << "case " << c.name;
            }
            ++at;
        }
        if (c.fragment) {
            // A nonzero raw shader name shows that the fragment's make ran, even if it then
            // failed: true when the vertex compiled, false when the vertex failed or was missing.
            EXPECT_EQ(program.getFragment()->getShaderRaw() != 0, c.fragmentMade)
                << "case " << c.name;
        }
    }
}

TEST_F(ShaderProgramGLTest, MissingUniformsAndAttributesOnlyWarnInOrder) {
    ShaderProgramBase program;
    program.setVertexOwned(new ShaderVertex(kPositionVertex));
    program.setFragmentOwned(new ShaderFragment(kWhiteFragment));
    CoutCapture capture;
    // make succeeds although the shaders declare none of these uniforms and attributes: each
    // missing one only prints a warning.
    ASSERT_TRUE(program.make());
    const std::vector<std::string> expected = {
        "[Warning] binding of projection failed",
        "[Warning] binding of modelview failed",
        "[Warning] binding of matrix object failed",
        "[Warning] binding of light vector failed",
        "[Warning] binding of time elapse failed",
        "[Warning] binding of camera vector failed",
        "[Warning] binding of textureSampler int failed",
        "[Warning] binding of phong vector failed",
        "[Warning] binding of fog vector failed",
        "[Warning] binding of fog start failed",
        "[Warning] binding of fog end failed",
        "[Warning] binding of color1 failed",
        "[Warning] binding of color2 failed",
        "[Warning] binding of color3 failed",
        "[Warning] binding of attribute in_Normal failed",
        "[Warning] binding of attribute in_UV failed",
        "[Warning] binding of attribute in_Material failed",
    };
    // The exact list is 14 uniform warnings, then the three absent attributes; in_Position, which
    // the shader has, adds no line.
    EXPECT_EQ(capture.lines(), expected);
    // Missing uniforms keep location -1.
    EXPECT_EQ(program.projectMatrixLoc, -1);
    EXPECT_EQ(program.timeElapseLoc, -1);
}

TEST_F(ShaderProgramGLTest, SettersOnMissingUniformsSendNothingHarmful) {
    std::unique_ptr<ShaderProgramBase> program(buildProgram(kPositionVertex, kWhiteFragment));
    ASSERT_TRUE(program);
    program->use();
    Matrix4D matrix = Matrix4D::getI4();
    Vector4D vector(1, 2, 3, 4);
    Vector4D palette[2] = {Vector4D(1, 0, 0, 1), Vector4D(0, 1, 0, 1)};
    // Each case pairs a setter call with the exact lines it prints: a time of zero prints nothing
    // while 1.5 prints one line, and setColors with an array prints its location line even for a
    // count of 0.
    struct Case {
        const char* name;
        std::function<void(ShaderProgramBase&)> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"time zero", [](ShaderProgramBase& p) { p.setTimeElapse(0.0f); }, {}},
        {"time", [](ShaderProgramBase& p) { p.setTimeElapse(1.5f); }, {"ERREUR"}},
        {"texture sampler",
         [](ShaderProgramBase& p) { p.setTextureSampler(3); },
         {"[Warning] attempt to change unmapped texture sampler in shaderprogram"}},
        {"palette",
         [&](ShaderProgramBase& p) { p.setColors(palette, 2); },
         {"colors location: -1"}},
        {"empty palette",
         [&](ShaderProgramBase& p) { p.setColors(palette, 0); },
         {"colors location: -1"}},
        {"matrices and vectors",
         [&](ShaderProgramBase& p) {
             // These setters print nothing when their uniform is missing, unlike the time, sampler
             // and array setters above.
             p.setMatrixProjection(&matrix);
             p.setMatrixView(&matrix);
             p.setMatrixObject(&matrix);
             p.updateView();
             p.setLight(&vector);
             p.setCamera(&vector);
             p.setPhong(&vector);
             p.setFogColor(&vector);
             p.setFogStart(2.0f);
             p.setFogEnd(20.0f);
             p.setColors(&vector, &vector, &vector);
         },
         {}},
    };
    for (const Case& c : cases) {
        CoutCapture capture;
        c.call(*program);
        EXPECT_EQ(capture.lines(), c.lines) << "case " << c.name;
        // The GL error flag must stay clear after every call; GL ignores uniform uploads to
        // location -1 without raising an error, so either skipping the upload or sending it there
        // passes.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "case " << c.name;
    }
    // The setters keep their values in the program even though no uniform receives them.
    EXPECT_EQ(program->textureSampler, 3);
    EXPECT_EQ(program->pProjection, &matrix);
    EXPECT_EQ(program->fogStart, 2.0f);
    EXPECT_EQ(program->fogEnd, 20.0f);
    // A null projection pointer is accepted and simply stored.
    program->setMatrixProjection(nullptr);
    EXPECT_EQ(program->pProjection, nullptr);
}

TEST_F(ShaderProgramGLTest, VerboseMakeDumpsLocationsAndAttributeBindings) {
    ShaderProgramBase program;
    program.verbose = true;
    program.codeName = "Plain";
    program.setVertexOwned(new ShaderVertex(kPositionVertex));
    program.setFragmentOwned(new ShaderFragment(kWhiteFragment));
    CoutCapture capture;
    ASSERT_TRUE(program.make());
    std::vector<std::string> lines = capture.lines();
    // The GL program name differs between runs, so the expected line is built from it.
    const std::string name = std::to_string(program.getProgramRaw());
    // These are the values before any setter runs: null pointers print as 0, fogEnd as 100 and
    // fogStart as 10; in_Position, which the shader has, gets location 0.
    std::vector<std::string> dump = {
        "--------------------------------------------------- Start values At binding "
        "---------------------------",
        "program: " + name,
        "codeName: Plain",
        "projectMatrixLoc: -1",
        "modelviewMatrixLoc: -1",
        "objectMatrixLoc: -1",
        "lightVecLoc: -1",
        "cameraVecLoc: -1",
        "phongVecLoc: -1",
        "textureSamplerLoc: -1",
        "fogVecLoc: -1",
        "fogEndLoc: -1",
        "fogStartLoc: -1",
        "timeElapseLoc: -1",
        "col1VecLoc: -1",
        "col2VecLoc: -1",
        "col3VecLoc: -1",
        "pProjection: 0",
        "pView: 0",
        "pMObject: 0",
        "pVecLight: 0",
        "pVecCamera: 0",
        "textureSampler: 0",
        "pVecPhong: 0",
        "pVecFogColor: 0",
        "fogEnd: 100",
        "fogStart: 10",
        "--------------------------------------------------- End values At binding "
        "---------------------------",
        "[Information] Attrib location for in_Position: 0",
        "[Information] Attrib location for in_Normal: 4294967295",
        "[Information] Attrib location for in_UV: 4294967295",
        "[Information] Attrib location for in_Material: 4294967295",
        "[Warning] binding of attribute in_Normal failed",
        "[Warning] binding of attribute in_UV failed",
        "[Warning] binding of attribute in_Material failed"};
    // The 14 skipped lines match the number of missing-uniform warnings printed before the dump;
    // from there the dump must run to the end of the output.
    ASSERT_GE(lines.size(), 14 + dump.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 14, lines.end()), dump);
}

// Shows one of the standard uniforms, chosen by "show", as the colour of the whole screen.
const char* kUniformFragment = R"(#version 330 core
uniform mat4 projection;
uniform mat4 modelview;
uniform mat4 refObject;
uniform vec3 light;
uniform vec3 camera;
uniform vec4 phong;
uniform vec4 fogcolor;
uniform float fogstart;
uniform float fogend;
uniform float time;
uniform vec4 color1;
uniform vec4 color2;
uniform vec4 color3;
uniform int textureSampler;
uniform vec4 colors[3];
uniform int show;
out vec4 colour;
void main() {
    vec4 values[15] = vec4[15](projection[3], modelview[3], refObject[3], vec4(light, 1.0),
        vec4(camera, 1.0), phong, fogcolor, vec4(fogstart, fogend, time, 1.0), color1, color2,
        color3, vec4(float(textureSampler) / 8.0, 0.0, 0.0, 1.0), colors[0], colors[1],
        colors[2]);
    colour = values[show];
})";

// Each setter's value must reach its uniform: drawing with show set to i paints the whole triangle
// with values[i] from kUniformFragment.
TEST_F(ShaderProgramGLTest, SettersReachTheirUniforms) {
    std::unique_ptr<ShaderProgramBase> program(buildProgram(kPositionVertex, kUniformFragment));
    ASSERT_TRUE(program);
    program->use();
    GLBaseStructure screen;
    upload(screen, screenTriangle());

    // The translation sits in elements 12 to 14: a transposed upload would show elsewhere.
    Matrix4D projection = Matrix4D::getI4(), view = Matrix4D::getI4(), object = Matrix4D::getI4();
    // The shader reads projection[3], the fourth column, so this upload must show (0.2, 0.4, 0.6,
    // 1); the same holds for the view and object matrices.
    projection.m[12] = 0.2f, projection.m[13] = 0.4f, projection.m[14] = 0.6f;
    view.m[12] = 0.8f, view.m[13] = 0.6f, view.m[14] = 0.4f;
    object.m[12] = 0.6f, object.m[13] = 0.2f, object.m[14] = 0.8f;
    Vector4D light(0.2f, 0.8f, 0.4f, 0.0f), camera(0.4f, 0.2f, 1.0f, 1.0f);
    Vector4D phong(0.2f, 0.4f, 0.6f, 0.8f), fog(1.0f, 0.8f, 0.6f, 0.4f);
    Vector4D c1(0.2f, 0.2f, 0.4f, 1.0f), c2(0.4f, 0.6f, 0.2f, 1.0f), c3(1.0f, 0.4f, 0.2f, 0.6f);
    Vector4D palette[3] = {Vector4D(0.2f, 0.4f, 0.6f, 0.8f), Vector4D(0.6f, 0.4f, 0.2f, 1.0f),
                           Vector4D(1.0f, 0.0f, 0.4f, 0.2f)};
    program->setMatrixProjection(&projection);
    program->setMatrixView(&view);
    program->setMatrixObject(&object);
    program->setLight(&light);
    program->setCamera(&camera);
    program->setPhong(&phong);
    program->setFogColor(&fog);
    // fogstart 0.2, fogend 0.4 and time 0.6 arrive as one colour, which the fog and time case
    // expects as (0.2, 0.4, 0.6, 1).
    program->setFogStart(0.2f);
    program->setFogEnd(0.4f);
    program->setTimeElapse(0.6f);
    program->setColors(&c1, &c2, &c3);
    // The shader divides the sampler by 8, so 4 gives red 0.5, which is byte 128.
    program->setTextureSampler(4);
    {
        // setColors with an array prints its location line; this capture keeps that line out of
        // the test's output.
        CoutCapture quiet;
        program->setColors(palette, 3);
    }
    // updateView re-sends what the view matrix holds now.
    view.m[13] = 0.2f;
    // view.m[13] changed after setMatrixView, so the modelview case expects green 0.2 instead of
    // 0.6: the matrix must be read through the stored pointer when updateView runs.
    program->updateView();

    // Rounds to the nearest byte: 0.2 gives 51.5, which truncates to 51, and 1.0 gives 255.
    auto byte = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
    auto colour = [&](float r, float g, float b, float a) {
        return Pixel{byte(r), byte(g), byte(b), byte(a)};
    };
    struct Case {
        const char* name;
        Pixel expected;
    } cases[] = {
        {"projection", colour(0.2f, 0.4f, 0.6f, 1)},
        {"modelview", colour(0.8f, 0.2f, 0.4f, 1)},
        {"refObject", colour(0.6f, 0.2f, 0.8f, 1)},
        {"light", colour(0.2f, 0.8f, 0.4f, 1)},
        {"camera", colour(0.4f, 0.2f, 1.0f, 1)},
        {"phong", colour(0.2f, 0.4f, 0.6f, 0.8f)},
        {"fogcolor", colour(1.0f, 0.8f, 0.6f, 0.4f)},
        {"fog and time", colour(0.2f, 0.4f, 0.6f, 1)},
        {"color1", colour(0.2f, 0.2f, 0.4f, 1)},
        {"color2", colour(0.4f, 0.6f, 0.2f, 1)},
        {"color3", colour(1.0f, 0.4f, 0.2f, 0.6f)},
        {"textureSampler", colour(0.5f, 0, 0, 1)},
        {"colors[0]", colour(0.2f, 0.4f, 0.6f, 0.8f)},
        {"colors[1]", colour(0.6f, 0.4f, 0.2f, 1)},
        {"colors[2]", colour(1.0f, 0.0f, 0.4f, 0.2f)},
    };
    // The show uniform exists only in this shader and has no setter, so it is written directly
    // while the program is in use.
    int show = program->getUniformLocation("show");
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        ShaderProgram::uniform1i(show, i);
        clear(0, 0, 0, 0);
        screen.draw();
        // A tolerance of 1 per channel absorbs rounding differences between the driver's
        // conversion and byte().
        EXPECT_TRUE(pixel(32, 32).near(cases[i].expected, 1))
            << "case " << cases[i].name << ": " << pixel(32, 32);
    }
}

// A replaced owned shader is deleted and a borrowed one is not, and releaseVertex leaves the
// program without a vertex shader.
TEST_F(ShaderProgramGLTest, ReplacingAnOwnedShaderDeletesTheOldOne) {
    // Leak and double-free checks of the sanitizer build watch this sequence.
    ShaderProgramBase program;
    // This source is never made; the next line replaces it, and so deletes it.
    program.setVertexOwned(new ShaderVertex("first"));
    program.setVertexOwned(new ShaderVertex(kPositionVertex));
    ShaderFragment borrowed(kWhiteFragment);
    // borrowed lives on the stack, so the program must not delete it when a later setter replaces
    // it.
    program.setFragment(&borrowed);
    ASSERT_TRUE(program.make());
    program.setFragmentOwned(new ShaderFragment(kWhiteFragment));
    program.releaseVertex();
    EXPECT_EQ(program.getVertex(), nullptr);
    // The borrowed shader, made by program.make(), keeps its GL name after being replaced.
    EXPECT_NE(borrowed.getShaderRaw(), 0u);
}

}  // namespace
}  // namespace velmur::test
