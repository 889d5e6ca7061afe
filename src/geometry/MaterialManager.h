#pragma once

#include <map>
#include <string>

#include "core/Object.h"
#include "geometry/Material.h"

namespace velmur {

// Process-wide registry of materials, by name (owning) and by code (the same objects). A later
// material with an already used code takes that code over.
class MaterialManager : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static MaterialManager* getInstance();
    static void endService();

    MaterialManager() = default;
    MaterialManager(const MaterialManager&) = delete;
    MaterialManager& operator=(const MaterialManager&) = delete;
    ~MaterialManager() override;

    // False, taking nothing, when the name is already registered (the caller keeps the object).
    [[nodiscard]] bool addMaterial(const std::string& name, Material* material);
    Material* getMaterial(const std::string& name);
    const Material* getMaterial(const std::string& name) const;
    Material* getMaterialByCode(unsigned int code);
    void releaseMaterials();

    std::map<std::string, Material*> materials;
    std::map<unsigned int, Material*> materialsByCode;

    static MaterialManager* materialManager;
};

}  // namespace velmur
