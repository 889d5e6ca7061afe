/*
 * Wraps one GL 2D texture object, with textureName 0 meaning none exists yet. load reads a PNG
 * through InputFile, decodes it to 8-bit RGBA and uploads it with linear mipmapped filtering;
 * setPixels uploads caller pixels with nearest filtering and clamped edges. Both uploads select
 * unit 0, bind, and unbind afterwards. bind, the filter setters and createStorage act on whatever
 * texture is bound, so they need bind first. The destructor deletes the GL object, which needs the
 * context to still be current.
 */
#include "render/TextureBase.h"

#include <lodepng.h>

#include <iostream>
#include <vector>

#include "core/InputFile.h"
#include "render/GLHeaders.h"
#include "render/TextureManager.h"

namespace velmur {

const char* TextureBase::className = "TextureBase";

TextureBase::~TextureBase() {
    if (textureName != 0) glDeleteTextures(1, &textureName);
}

bool TextureBase::load(const std::string& fileName) {
    InputFile file;
    std::string bytes, refusal;
    std::vector<unsigned char> pixels;
    unsigned error = 0;
    // A refusal from InputFile is printed with its own reason. Any other open failure becomes a
    // decoder error code, so it is reported like a decoding failure.
    if (!file.open(fileName, maxFileBytes, "PNG texture", refusal)) {
        if (file.refused()) {
            std::cout << "[ERROR] " << refusal << std::endl;
            return false;
        }
        error = 78;  // the decoder's own "failed to open file for reading"
    } else if (!file.readRest(bytes, refusal)) {
        std::cout << "[ERROR] " << refusal << std::endl;
        return false;
    } else {
        // Decodes to 4 bytes per pixel and sets width and height from the image, so pixels holds
        // width × height × 4 bytes.
        error = lodepng::decode(pixels, width, height,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                LCT_RGBA, 8);
    }
    if (error != 0) {
        std::cout << "[ERROR] decoder error " << error << ": " << lodepng_error_text(error)
                  << std::endl;
        return false;
    }
    std::cout << "[Information] image " << fileName << " loaded and decodded" << std::endl;

    // A texture loaded twice replaces its GL object rather than leaking the first one.
    if (textureName != 0) glDeleteTextures(1, &textureName);
    glGenTextures(1, &textureName);
    std::cout << "[Information] texture ID: " << textureName << std::endl;
    // Uploads always go through unit 0, so the textures bound on other units are left as they are.
    TextureManager::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The mipmapped minifying filter needs the mipmap chain generated below; without that chain
    // the texture is incomplete whenever it is minified.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    TextureManager::glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool TextureBase::setPixels(unsigned int newWidth, unsigned int newHeight,
                            const std::vector<unsigned char>& rgba) {
    // Rejects a zero size and any buffer that is not exactly 4 bytes per pixel; for example, 16 ×
    // 8 needs 512 bytes. The product is formed in size_t so it does not wrap in unsigned int.
    if (newWidth == 0 || newHeight == 0 ||
        rgba.size() != static_cast<size_t>(newWidth) * newHeight * 4) {
        std::cout << "[ERROR] texture pixels do not match the size " << newWidth << " x "
                  << newHeight << std::endl;
        return false;
    }
    width = newWidth;
    height = newHeight;
    // Only the first upload creates a GL object; later calls overwrite the image of the same
    // object.
    if (textureName == 0 && !generate()) return false;
    TextureManager::glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void TextureBase::activateDraw() { bind(); }

void TextureBase::bind() { glBindTexture(GL_TEXTURE_2D, textureName); }

void TextureBase::unbind() { glBindTexture(GL_TEXTURE_2D, 0); }

bool TextureBase::generate() {
    glGenTextures(1, &textureName);
    return textureName != 0;
}

void TextureBase::setMinFilter(unsigned int filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
}

void TextureBase::setMagFilter(unsigned int filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
}

void TextureBase::createStorage(unsigned int internalFormat) {
    TextureManager::glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, static_cast<int>(width),
                                   static_cast<int>(height));
}

}  // namespace velmur
