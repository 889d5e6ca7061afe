#pragma once

#include "math/Vector4D.h"

namespace velmur {

class ShaderProgram;

// The colours of the 256 colour codes as a 256 × 1 texture that the block programs read by
// code ("palette" in palette.glsl): a palette edit costs an upload of 4 KB and no new mesh.
class PaletteTexture {
public:
    static constexpr unsigned int size = 256;
    // Its own texture unit: the other textures are bound to unit 0.
    static constexpr int unit = 5;

    PaletteTexture() = default;
    PaletteTexture(const PaletteTexture&) = delete;
    PaletteTexture& operator=(const PaletteTexture&) = delete;
    // Needs the context it was made in to be current, as every GL object.
    ~PaletteTexture() { release(); }
    // Deletes the texture while its context is still there.
    void release();

    // Sends size colours (red, green, blue, alpha in 0 … 1), making the texture on first use, and
    // binds it to its unit. Needs a current GL context.
    void upload(const Vector4D* colours);
    // Points the sampler "palette" of the program, which must be in use, at the texture's unit.
    static void useIn(ShaderProgram& program);

private:
    unsigned int name = 0;
};

}  // namespace velmur
