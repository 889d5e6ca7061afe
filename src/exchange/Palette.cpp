#include "exchange/Palette.h"

#include <string>

#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

Vector4D Palette::colour(unsigned int code) {
    static const Vector4D colours[size] = {
        Vector4D(0.45f, 0.55f, 0.45f, 0.5f), Vector4D(0.85f, 0.95f, 1.0f, 1.0f),
        Vector4D(0.0f, 0.0f, 0.0f, 0.5f),    Vector4D(1.0f, 1.0f, 1.0f, 1.0f),
        Vector4D(0.45f, 0.25f, 0.0f, 0.5f),  Vector4D(0.55f, 0.35f, 0.15f, 1.0f)};
    return colours[code % size];
}

void Palette::registerMaterials() {
    MaterialManager* manager = MaterialManager::getInstance();
    std::string name;
    for (unsigned int code = 0; code < static_cast<unsigned int>(size); ++code) {
        name += std::to_string(code);
        if (manager->getMaterialByCode(code) != nullptr) continue;
        auto* material = new MaterialBase(name);
        material->setCode(code);
        if (!manager->addMaterial(name, material)) delete material;
    }
}

}  // namespace velmur
