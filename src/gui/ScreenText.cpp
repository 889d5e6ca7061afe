/*
 * Collects coloured quads on the CPU, one per rectangle and per drawn glyph, and draws them in one
 * call with the "Text" program and a font atlas built from BitmapFont. Adding or clearing only
 * changes the vertex list and marks it changed. draw builds the atlas on first use, uploads the
 * mesh when changed, sets a pixel-to-clip projection from the current viewport and puts depth
 * test, culling and blending back afterwards. release drops the GL objects but keeps the vertices,
 * so the next draw makes them again. Each vertex carries the colour: RGB in the normal and alpha
 * in materialCode.
 */
#include "gui/ScreenText.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "gui/BitmapFont.h"
#include "math/Vector4D.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"

namespace velmur {

const char* ScreenText::programName = "Text";

namespace {

// The font texture: one cell per glyph side by side, then an opaque cell for rectangles.
constexpr int atlasCells = BitmapFont::glyphCount + 1;
// The atlas is one row of cells, glyphHeight texels tall, so only u needs converting from texels.
constexpr int atlasWidth = atlasCells * BitmapFont::glyphWidth;
// Index of the opaque cell, right after the last glyph.
constexpr int solidCell = BitmapFont::glyphCount;

// Converts an x in atlas texels to u in 0 … 1.
float atlasU(float pixel) { return pixel / static_cast<float>(atlasWidth); }

// Used to put each capability back to the state read before drawing.
void setEnabled(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

ScreenText::ScreenText() = default;

ScreenText::~ScreenText() { release(); }

void ScreenText::clear() {
    // The GL objects stay; the next draw uploads the empty list, which drops the mesh.
    vertices.clear();
    changed = true;
}

void ScreenText::addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, const Vector4D& colour) {
    // Corners go round the quad in this order, which upload relies on to split it into two
    // triangles.
    const float corners[4][4] = {
        {x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    // The alpha travels as the material code, in 0 … 255.
    const int alpha = static_cast<int>(std::lround(std::clamp(colour.w, 0.0f, 1.0f) * 255.0f));
    for (const auto& c : corners) {
        GPattern vertex;
        vertex.x = c[0];
        vertex.y = c[1];
        vertex.nx = colour.x;
        vertex.ny = colour.y;
        vertex.nz = colour.z;
        vertex.u = c[2];
        vertex.v = c[3];
        vertex.materialCode = alpha;
        vertices.push_back(vertex);
    }
    changed = true;
}

void ScreenText::addRectangle(int x, int y, int width, int height, const Vector4D& colour) {
    // Empty or negative sizes add nothing.
    if (width <= 0 || height <= 0) return;
    // Every corner samples the middle of the opaque cell.
    const float u = atlasU((solidCell + 0.5f) * BitmapFont::glyphWidth);
    addQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
            static_cast<float>(y + height), u, 0.5f, u, 0.5f, colour);
}

void ScreenText::addText(int x, int y, const std::string& text, const Vector4D& colour, int scale) {
    // A scale below 1 counts as 1, so no glyph collapses to nothing.
    scale = std::max(scale, 1);
    const int w = BitmapFont::glyphWidth * scale;
    const int h = BitmapFont::glyphHeight * scale;
    for (char c : text) {
        const char glyph = BitmapFont::drawn(c);
        // A character drawn as a space gets no quad but still moves the pen by one advance.
        if (glyph != ' ') {
            // The cell of a glyph is its offset from BitmapFont::first: the glyph first + 2 starts
            // 2 · glyphWidth texels in.
            const float u0 =
                atlasU(static_cast<float>((glyph - BitmapFont::first) * BitmapFont::glyphWidth));
            const float u1 = u0 + atlasU(static_cast<float>(BitmapFont::glyphWidth));
            addQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                    static_cast<float>(y + h), u0, 0.0f, u1, 1.0f, colour);
        }
        x += BitmapFont::advance * scale;
    }
}

bool ScreenText::makeFont() {
    // Every texel starts white and opaque; only the glyph cells' alpha is then written, leaving
    // the last cell fully opaque for rectangles.
    std::vector<unsigned char> rgba(static_cast<size_t>(atlasWidth) * BitmapFont::glyphHeight * 4,
                                    255);
    for (int y = 0; y < BitmapFont::glyphHeight; ++y) {
        for (int cell = 0; cell < BitmapFont::glyphCount; ++cell) {
            const char c = static_cast<char>(BitmapFont::first + cell);
            for (int x = 0; x < BitmapFont::glyphWidth; ++x) {
                const size_t texel =
                    static_cast<size_t>(y) * atlasWidth + cell * BitmapFont::glyphWidth + x;
                // Only alpha changes, so the colour comes from the vertices.
                rgba[texel * 4 + 3] = BitmapFont::isSet(c, x, y) ? 255 : 0;
            }
        }
    }
    auto texture = std::make_unique<TextureBase>();
    // On failure font stays empty and the next draw tries again.
    if (!texture->setPixels(atlasWidth, BitmapFont::glyphHeight, rgba)) return false;
    font = std::move(texture);
    return true;
}

void ScreenText::upload() {
    // Cleared first so the empty case does not upload again next draw.
    changed = false;
    if (vertices.empty()) {
        // With no vertices the mesh is dropped and draw returns true without drawing.
        mesh.reset();
        return;
    }
    if (!mesh) mesh = std::make_unique<GLBaseStructure>();
    // The structure takes arrays of its own.
    auto* copy = new GPattern[vertices.size()];
    std::copy(vertices.begin(), vertices.end(), copy);
    // Only addQuad adds vertices, four at a time, so the count divides by 4.
    const size_t quads = vertices.size() / 4;
    auto* indices = new unsigned int[quads * 6];
    for (size_t q = 0; q < quads; ++q) {
        const auto first = static_cast<unsigned int>(q * 4);
        // Triangles (0, 1, 2) and (0, 2, 3) of each quad; for q = 1 the indices are 4, 5, 6, 4, 6,
        // 7.
        const unsigned int quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
        std::copy(quad, quad + 6, indices + q * 6);
    }
    mesh->make(copy, static_cast<int>(vertices.size()), indices, static_cast<int>(quads * 6));
}

bool ScreenText::draw() {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    // Once the program was found missing, later draws return false without a lookup or another log
    // line.
    if (manager == nullptr || programMissing) return false;
    auto* program = static_cast<ShaderProgramBase*>(manager->getProgram(programName));
    if (program == nullptr) {
        programMissing = true;
        std::cout << "[ERROR] the GUI's text program is missing: no text is drawn" << std::endl;
        return false;
    }
    if (!font && !makeFont()) return false;
    if (changed) upload();
    // Nothing added counts as success.
    if (!mesh) return true;

    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Window pixels, y down, onto the viewport's clip square.
    projection.setI4();
    // Example for a 1280 × 720 viewport: x = 0 maps to -1 and x = 1280 to 1, y = 0 to 1 and y =
    // 720 to -1. The max with 1 keeps an empty viewport from dividing by zero.
    projection.m[0] = 2.0f / static_cast<float>(std::max(viewport[2], 1));
    projection.m[5] = -2.0f / static_cast<float>(std::max(viewport[3], 1));
    projection.m[12] = -1.0f;
    projection.m[13] = 1.0f;

    // Read before changing them so the same three are restored after the draw.
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST);
    const bool culling = glIsEnabled(GL_CULL_FACE);
    const bool blending = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The engine's one blending, set here too so that text drawn alone is blended the same.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    manager->useProgram(program);
    program->setMatrixProjection(&projection);
    // Sampler 0 matches the texture unit made active next.
    program->setTextureSampler(0);
    TextureManager::glActiveTexture(GL_TEXTURE0);
    font->bind();
    mesh->draw();
    font->unbind();
    setEnabled(GL_DEPTH_TEST, depthTest);
    setEnabled(GL_CULL_FACE, culling);
    setEnabled(GL_BLEND, blending);
    return true;
}

void ScreenText::release() {
    // The vertices are kept; changed below makes the next draw upload them.
    mesh.reset();
    font.reset();
    // Made again from the kept vertices at the next draw.
    changed = true;
}

}  // namespace velmur
