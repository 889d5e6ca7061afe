/*
 * Tests, with no GL context, how the vertex and fragment shader classes load their source text.
 * read appends the file's contents plus a newline on every call. A missing file, or a path that is
 * not a regular file, fails with one error line naming the path and leaves the source as it was.
 * setSource replaces the text and echoes it. CoutCapture collects standard output so each test can
 * compare exactly what was printed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
    // The file has no final newline, yet the expected source ends each copy with one, so read adds
    // it.
    std::ofstream(file) << "line one\nline two";
    ShaderVertex shader("// head\n");
    shader.setFileName(file);
    CoutCapture capture;
    ASSERT_TRUE(shader.read());
    // A second read appends again rather than replacing, so the contents appear twice after the
    // constructor's header.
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
    // A default fragment shader starts empty, and the failed read adds nothing.
    EXPECT_EQ(shader.getSource(), "");
}

TEST(ShaderSource, WhatIsNotARegularFileIsRefusedWithItsReason) {
    char pattern[] = "/tmp/velmur-shader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = std::string(pattern) + "/";
    // The FIFO has no writer, so opening it for reading could wait forever; the alarm below bounds
    // that.
    ASSERT_EQ(mkfifo((directory + "pipe.glsl").c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string line;
    } cases[] = {
        {"/dev/zero", "[ERROR] /dev/zero is not a regular file: it is a device"},
        {directory + "pipe.glsl",
         "[ERROR] " + directory + "pipe.glsl is not a regular file: it is a named pipe"},
        {directory, "[ERROR] " + directory + " is not a regular file: it is a directory"},
    };
    for (const auto& c : cases) {
        ShaderFragment shader("// head\n");
        shader.setFileName(c.file);
        CoutCapture capture;
        // A read that blocks ends the test program rather than hanging it.
        alarm(20);
        EXPECT_FALSE(shader.read()) << c.file;
        alarm(0);
        EXPECT_EQ(capture.str(), c.line + "\n");
        // A refused path leaves the constructor's header untouched.
        EXPECT_EQ(shader.getSource(), "// head\n");
    }
    std::filesystem::remove_all(directory);
}

TEST(ShaderSource, SetSourceReplacesAndEchoesTheText) {
    CoutCapture capture;
    ShaderVertex shader("first");
    shader.setSource("second\nline");
    EXPECT_EQ(shader.getSource(), "second\nline");
    // The constructor echoes its text as well, so two lines appear; the embedded newline is
    // printed as it stands.
    EXPECT_EQ(capture.str(),
              "[information] Source shader: first\n[information] Source shader: second\nline\n");
    // The vertex and fragment classes report different fixed type codes.
    EXPECT_EQ(shader.getShaderType(), 0x8B31u);
    EXPECT_EQ(ShaderFragment().getShaderType(), 0x8B30u);
}

}  // namespace
}  // namespace velmur::test
