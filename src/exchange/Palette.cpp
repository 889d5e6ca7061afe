/*
 * Maps material codes onto the editor's colours and gives every building colour code a material,
 * so that codes read back from a file each find one.
 */
#include "exchange/Palette.h"

#include <string>

#include "building/BuildingPalette.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

Vector4D Palette::colour(unsigned int code) { return BuildingPalette::startColour(code % size); }

void Palette::registerMaterials() {
    MaterialManager* manager = MaterialManager::getInstance();
    std::string name;
    // The name grows before the existing-material check below, so code 3 is named "0123" even when
    // codes 0 to 2 were already registered.
    for (unsigned int code = 0; code < BuildingPalette::size; ++code) {
        // The editor's colours are named on in the building tool's way; the others by code.
        if (code < static_cast<unsigned int>(size))
            name += std::to_string(code);
        else
            name = "colour " + std::to_string(code);
        if (manager->getMaterialByCode(code) != nullptr) continue;
        auto* material = new MaterialBase(name);
        material->setCode(code);
        if (!manager->addMaterial(name, material)) delete material;
    }
}

}  // namespace velmur
