#pragma once

#include <memory>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "render/GPattern.h"

namespace velmur {

class GLBaseStructure;
class TextureBase;
class Vector4D;

// Text in the built-in font and filled rectangles, drawn over the scene in window pixels (x to
// the right and y down from the top-left corner, as the cursor's) by the "Text" program, in the
// order they were added. The GL objects are made at the first draw and freed by release() or the
// destructor, which need the GL context.
class ScreenText {
public:
    static const char* programName;

    ScreenText();
    ScreenText(const ScreenText&) = delete;
    ScreenText& operator=(const ScreenText&) = delete;
    ~ScreenText();

    void clear();
    void addRectangle(int x, int y, int width, int height, const Vector4D& colour);
    // One line; the top-left corner of its first glyph at (x, y), each font pixel scale × scale
    // window pixels, one glyph every BitmapFont::advance · scale pixels.
    void addText(int x, int y, const std::string& text, const Vector4D& colour, int scale);

    // Draws over the current viewport, leaving depth test, culling and blending as they were;
    // false when the program or the font cannot be made.
    bool draw();
    void release();

    // Two triangles per rectangle and per drawn glyph (spaces have none).
    int quadCount() const { return static_cast<int>(vertices.size() / 4); }

private:
    void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 const Vector4D& colour);
    bool makeFont();
    void upload();

    std::vector<GPattern> vertices;
    bool changed = false;
    // Set once the program failed to build: it is not tried again at every frame.
    bool programMissing = false;
    Matrix4D projection = Matrix4D::getI4();
    std::unique_ptr<GLBaseStructure> mesh;
    std::unique_ptr<TextureBase> font;
};

}  // namespace velmur
