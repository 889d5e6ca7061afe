/*
 * Keeps one registry, made on the first getInstance; endService deletes it, so a later getInstance
 * starts empty. Registered materials are owned and deleted with it or by releaseMaterials.
 */
#include "geometry/MaterialManager.h"

namespace velmur {

const char* MaterialManager::className = "MaterialManager";
MaterialManager* MaterialManager::materialManager = nullptr;

MaterialManager* MaterialManager::getInstance() {
    if (!materialManager) materialManager = new MaterialManager();
    return materialManager;
}

void MaterialManager::endService() {
    delete materialManager;
    materialManager = nullptr;
}

MaterialManager::~MaterialManager() { releaseMaterials(); }

bool MaterialManager::addMaterial(const std::string& name, Material* material) {
    // Null or already named: refused, nothing stored.
    if (!material || materials.count(name)) return false;
    materials[name] = material;
    // On a repeated code only this map changes; the older material stays registered by name and is
    // still deleted on release.
    materialsByCode[material->code] = material;
    return true;
}

Material* MaterialManager::getMaterial(const std::string& name) {
    auto found = materials.find(name);
    return found == materials.end() ? nullptr : found->second;
}

const Material* MaterialManager::getMaterial(const std::string& name) const {
    auto found = materials.find(name);
    return found == materials.end() ? nullptr : found->second;
}

Material* MaterialManager::getMaterialByCode(unsigned int code) {
    auto found = materialsByCode.find(code);
    return found == materialsByCode.end() ? nullptr : found->second;
}

void MaterialManager::releaseMaterials() {
    // Deletion walks the by-name map only; the by-code map holds the same pointers and is just
    // cleared, so nothing is deleted twice.
    for (auto& [name, material] : materials) delete material;
    materials.clear();
    materialsByCode.clear();
}

}  // namespace velmur
