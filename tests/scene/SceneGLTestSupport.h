#pragma once

#include <memory>
#include <vector>

#include "math/Matrix4D.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderProgramBase.h"
#include "support/GLFixture.h"

namespace velmur::test {

// Places the vertex with the engine's three matrices and hands on its coordinates and material.
inline const char* kSceneVertex = R"(#version 330 core
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_UV;
in int in_Material;
uniform mat4 projection;
uniform mat4 modelview;
uniform mat4 refObject;
out vec2 uv;
flat out int material;
void main() {
    uv = in_UV;
    material = in_Material;
    gl_Position = projection * modelview * refObject * vec4(in_Position, 1.0);
})";

inline const char* kWhiteFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0); })";

// Scene objects drawn into the fixture's framebuffer with programs of the test's own, whose
// projection is the identity: object coordinates -1..1 cover the framebuffer.
class SceneGLTest : public GLFixture {
protected:
    void TearDown() override {
        programs.clear();
        GLFixture::TearDown();
    }

    // A made program with the identity projection and the given view.
    ShaderProgramBase* program(const char* fragment, const Matrix4D& view = Matrix4D::getI4()) {
        std::unique_ptr<ShaderProgramBase> made(buildProgram(kSceneVertex, fragment));
        EXPECT_TRUE(made) << "test program does not build";
        if (!made) return nullptr;
        views.push_back(std::make_unique<Matrix4D>(view));
        made->use();
        made->setMatrixProjection(&projection);
        made->setMatrixView(views.back().get());
        programs.push_back(std::move(made));
        return programs.back().get();
    }

    // Pixel of the framebuffer at object coordinates (x, y).
    Pixel at(float x, float y) const {
        return pixel(static_cast<int>((x + 1.0f) * kWidth / 2),
                     static_cast<int>((y + 1.0f) * kHeight / 2));
    }

    static constexpr Pixel kBlack{0, 0, 0, 0};
    static constexpr Pixel kWhite{255, 255, 255, 255};

private:
    Matrix4D projection = Matrix4D::getI4();
    std::vector<std::unique_ptr<Matrix4D>> views;
    std::vector<std::unique_ptr<ShaderProgramBase>> programs;
};

}  // namespace velmur::test
