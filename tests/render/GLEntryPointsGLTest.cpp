/*
 * Checks on the GLFixture context that the render start-up calls succeed without printing and
 * leave swap-interval control loaded, and that toggling vertical sync keeps the context drawing.
 */
#include <gtest/gtest.h>

#include "render/BaseGL.h"
#include "render/GLBaseStructure.h"
#include "render/OpenGLError.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/SwapControl.h"
#include "render/TextureManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

class GLEntryPointsGLTest : public GLFixture {};

TEST_F(GLEntryPointsGLTest, TheStartUpSequenceSucceedsQuietlyOnThisDriver) {
    CoutCapture capture;
    // The && chain stops at the first init that returns false, so a later stage runs only after
    // every earlier one has succeeded.
    EXPECT_TRUE(BaseGL::init() && Shader::init() && ShaderProgram::init() && OpenGLError::init() &&
                GLBaseStructure::init() && ShaderProgramManagerBase::init() &&
                TextureManager::init());
    EXPECT_EQ(capture.str(), "");
    EXPECT_NE(wglSwapIntervalEXT, nullptr);
    EXPECT_NE(SwapControl::current(), SwapControl::Method::None);
}

TEST_F(GLEntryPointsGLTest, VSyncSwitchesWithoutDisturbingTheContext) {
    ASSERT_TRUE(BaseGL::init());
    // An X error would end the program here; GL must stay usable.
    BaseGL::setVSync(true);
    BaseGL::setVSync(false);
    BaseGL::setVSync(true);
    clear(0.0f, 1.0f, 0.0f, 1.0f);
    // Reading back opaque green at (1, 1) shows the context still renders after three vsync
    // changes.
    EXPECT_EQ(pixel(1, 1), (Pixel{0, 255, 0, 255}));
}

}  // namespace
}  // namespace velmur::test
