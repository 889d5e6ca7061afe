#pragma once

#include <memory>
#include <string>
#include <vector>

namespace velmur {

// A GL context that needs no display and no window system: Mesa's EGL on its surfaceless
// platform (or on a rendering device), drawing into a framebuffer object of a fixed size. While
// it lives it is current and GL entry points are looked up through EGL.
class HeadlessContext {
public:
    // Null with one line in error when no such context can be had.
    static std::unique_ptr<HeadlessContext> create(int width, int height, std::string& error);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The framebuffer's pixels as red, green, blue, alpha bytes, top row first.
    std::vector<unsigned char> readPixels() const;
    // The GL renderer's name, for reports.
    std::string renderer() const;

private:
    HeadlessContext() = default;
    bool open(std::string& error);
    bool makeFramebuffer(std::string& error);

    int width = 0, height = 0;
    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext
    unsigned int framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
};

}  // namespace velmur
