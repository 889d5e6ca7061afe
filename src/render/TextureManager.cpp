/*
 * Holds the three GL entry points that texture code calls, fetched by init, and a lazily created
 * singleton that caches TextureBase objects by name. getTexture answers from the map or has
 * createTextureBase load the file. The manager deletes every cached texture when it goes, so a
 * pointer it returned must not outlive it.
 */
#include "render/TextureManager.h"

#include <iostream>

#include "render/GLHeaders.h"
#include "render/TextureBase.h"

namespace velmur {

PFNGLGENERATEMIPMAPPROC pglGenerateMipmap = nullptr;
PFNGLACTIVETEXTUREPROC pglActiveTexture = nullptr;
PFNGLTEXSTORAGE2DPROC pglTexStorage2D = nullptr;

const char* TextureManager::className = "TextureManager";
TextureManager* TextureManager::instance = nullptr;

// Only a missing mipmap entry point prints a message; if either of the other two is missing, init
// returns false silently. The wrappers below call these pointers directly, so init must succeed
// before any texture is uploaded.
bool TextureManager::init() {
    if (!fetchGLProc(pglGenerateMipmap, "glGenerateMipmap")) {
        std::cout << "[ERROR] generateMipmap function not found" << std::endl;
        return false;
    }
    return fetchGLProc(pglActiveTexture, "glActiveTexture") &&
           fetchGLProc(pglTexStorage2D, "glTexStorage2D");
}

void TextureManager::glGenerateMipmap(unsigned int target) { pglGenerateMipmap(target); }

void TextureManager::glActiveTexture(unsigned int unit) { pglActiveTexture(unit); }

void TextureManager::glTexStorage2D(unsigned int target, int levels, unsigned int internalFormat,
                                    int width, int height) {
    pglTexStorage2D(target, levels, internalFormat, width, height);
}

TextureManager* TextureManager::getInstance() {
    // Created on first use and kept until endService, which resets the pointer so that a later
    // call makes a fresh manager.
    if (instance == nullptr) instance = new TextureManager();
    return instance;
}

void TextureManager::endService() {
    delete instance;
    instance = nullptr;
}

// The manager owns its textures: they go with it.
TextureManager::~TextureManager() { releaseTextures(); }

TextureBase* TextureManager::getTexture(const std::string& name) {
    auto found = textures.find(name);
    if (found != textures.end()) return found->second;
    return createTextureBase(name);
}

TextureBase* TextureManager::createTextureBase(const std::string& name) {
    const std::string fileName = path + name + ".png";
    auto* texture = new TextureBase();
    if (!texture->load(fileName)) {
        std::cout << "[ERROR] Texture not loaded: " << name << std::endl;
        std::cout << "[ERROR] filename information: " << fileName << std::endl;
        delete texture;
        return nullptr;
    }
    // The map is searched again because createTextureBase can also be called directly for a name
    // that already has an entry.
    auto found = textures.find(name);
    if (found != textures.end()) {
        // Replacing an entry must not lose the texture it held.
        if (found->second != texture) delete found->second;
        found->second = texture;
    } else {
        textures[name] = texture;
    }
    return texture;
}

void TextureManager::releaseTextures() {
    for (auto& entry : textures) delete entry.second;
    textures.clear();
}

}  // namespace velmur
