#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "render/ShaderFragment.h"
#include "render/ShaderVertex.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// Reading sources needs no GL context.
TEST(ShaderSource, ReadAppendsTheFileEachTime) {
    const std::string file = testing::TempDir() + "velmur_shader_source.glsl";
    std::ofstream(file) << "line one\nline two";
    ShaderVertex shader("// head\n");
    shader.setFileName(file);
    CoutCapture capture;
    ASSERT_TRUE(shader.read());
    ASSERT_TRUE(shader.read());
    EXPECT_EQ(shader.getSource(), "// head\nline one\nline two\nline one\nline two\n");
    EXPECT_EQ(capture.str(), "");
    std::remove(file.c_str());
}

TEST(ShaderSource, MissingFileFailsWithItsName) {
    ShaderFragment shader;
    shader.setFileName("/nonexistent/dir/shader.glsl");
    CoutCapture capture;
    EXPECT_FALSE(shader.read());
    EXPECT_EQ(capture.str(), "[ERROR] unable to open source file: /nonexistent/dir/shader.glsl\n");
    EXPECT_EQ(shader.getSource(), "");
}

TEST(ShaderSource, SetSourceReplacesAndEchoesTheText) {
    CoutCapture capture;
    ShaderVertex shader("first");
    shader.setSource("second\nline");
    EXPECT_EQ(shader.getSource(), "second\nline");
    EXPECT_EQ(capture.str(),
              "[information] Source shader: first\n[information] Source shader: second\nline\n");
    EXPECT_EQ(shader.getShaderType(), 0x8B31u);
    EXPECT_EQ(ShaderFragment().getShaderType(), 0x8B30u);
}

}  // namespace
}  // namespace velmur::test
