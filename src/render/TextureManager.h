#pragma once

#include <map>
#include <string>

#include "core/Object.h"

namespace velmur {

class TextureBase;

// The registry of textures by name, loaded from path + name + ".png" on first request.
class TextureManager : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    ~TextureManager() override;

    // Fetches the mipmap, texture-unit and storage entry points.
    [[nodiscard]] static bool init();
    static void glGenerateMipmap(unsigned int target);
    static void glActiveTexture(unsigned int unit);
    static void glTexStorage2D(unsigned int target, int levels, unsigned int internalFormat,
                               int width, int height);

    static TextureManager* getInstance();
    // Deletes the manager and its textures; the GL context must still be current.
    static void endService();

    // The cached texture, or a newly loaded one; null when loading fails (not cached).
    TextureBase* getTexture(const std::string& name);
    TextureBase* createTextureBase(const std::string& name);
    void releaseTextures();

    void setPath(std::string newPath) { path = std::move(newPath); }
    const std::string& getPath() const { return path; }
    const std::map<std::string, TextureBase*>& getTextures() const { return textures; }

    static TextureManager* instance;

private:
    std::string path;
    std::map<std::string, TextureBase*> textures;
};

}  // namespace velmur
