/*
 * Keeps the palette as one float texture on its own unit. upload() flattens the colours into RGBA
 * floats and creates the texture on first use, and later calls only replace its texels. useIn()
 * points a program's sampler at that unit.
 */
#include "render/PaletteTexture.h"

#include <vector>

#include "render/GLHeaders.h"
#include "render/ShaderProgram.h"
#include "render/TextureManager.h"

namespace velmur {

void PaletteTexture::release() {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
}

void PaletteTexture::upload(const Vector4D* colours) {
    std::vector<float> texels;
    texels.reserve(4 * size);
    // Code n's colour lands at floats 4n to 4n+3, so code 2 fills floats 8 to 11; colours must
    // hold size entries.
    for (unsigned int code = 0; code < size; ++code)
        for (float v : {colours[code].x, colours[code].y, colours[code].z, colours[code].w})
            texels.push_back(v);
    TextureManager::glActiveTexture(GL_TEXTURE0 + unit);
    // Whether the texture already exists decides between replacing texels in place and allocating
    // storage and sampling parameters.
    const bool made = name != 0;
    if (!made) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    if (made) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, 1, GL_RGBA, GL_FLOAT, texels.data());
    } else {
        // Floats: every colour reaches the program exactly as the palette holds it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, size, 1, 0, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Unit 0 is made active again so that later binds of other textures land on the unit they
    // expect.
    TextureManager::glActiveTexture(GL_TEXTURE0);
}

void PaletteTexture::useIn(ShaderProgram& program) {
    const int location = program.getUniformLocation("palette");
    // A location of -1 means the program has no active sampler by that name, so nothing is set.
    if (location != -1) ShaderProgram::uniform1i(location, unit);
}

}  // namespace velmur
