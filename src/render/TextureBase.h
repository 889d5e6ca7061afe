#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Texture.h"

namespace velmur {

// A GL 2D texture loaded from a PNG file, with mipmaps.
class TextureBase : public Texture {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    TextureBase() = default;
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;
    ~TextureBase() override;

    // A larger PNG file is refused before it is read: the largest texture GL takes here, 8192²
    // RGBA pixels, takes 256 MiB even stored without compression.
    static constexpr uint64_t maxFileBytes = uint64_t(256) << 20;

    // Decodes the PNG file and uploads it; no GL object is created when decoding fails. Only a
    // regular file of at most maxFileBytes is read.
    [[nodiscard]] bool load(const std::string& fileName);
    // Uploads width × height RGBA pixels, rows from the top, sampled without filtering or
    // mipmaps (for pixel-exact images such as a font); replaces any earlier image.
    [[nodiscard]] bool setPixels(unsigned int width, unsigned int height,
                                 const std::vector<unsigned char>& rgba);
    void activateDraw() override;
    void bind();
    void unbind();
    [[nodiscard]] bool generate();
    void setMinFilter(unsigned int filter);
    void setMagFilter(unsigned int filter);
    // Immutable single-level storage of the stored size for the bound texture.
    void createStorage(unsigned int internalFormat);

    unsigned int getTextureName() const { return textureName; }
    unsigned int getWidth() const { return width; }
    unsigned int getHeight() const { return height; }

private:
    unsigned int textureName = 0;
    unsigned int width = 0;
    unsigned int height = 0;
};

}  // namespace velmur
