#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velmur::test {

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
    // Every channel within `tolerance` of the other's.
    bool near(const Pixel& o, int tolerance) const;
};
std::ostream& operator<<(std::ostream& out, const Pixel& pixel);

// A real GL context for tests: one hidden GLFW window per test program (created on first use,
// destroyed at exit), the engine's GL entry points fetched, and a framebuffer object of
// kWidth x kHeight pixels that each test renders into and reads back. TearDown ends the
// shader program and texture managers while the context still exists, and fails the test
// when GL recorded an error.
class GLFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Clears colour and depth of the framebuffer object.
    void clear(float r, float g, float b, float a);
    // The framebuffer's pixels, row by row from the bottom.
    std::vector<Pixel> readPixels() const;
    // One pixel, x from the left and y from the bottom.
    Pixel pixel(int x, int y) const;

    // A fresh directory for the test's files, removed by TearDown.
    const std::string& scratchDirectory();
    // Writes a text file into the scratch directory; returns its full path.
    std::string writeFile(const std::string& name, const std::string& text);

private:
    unsigned int framebuffer = 0;
    unsigned int colourBuffer = 0;
    unsigned int depthBuffer = 0;
    std::string scratch;
};

}  // namespace velmur::test
