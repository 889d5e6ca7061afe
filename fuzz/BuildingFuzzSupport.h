#pragma once

#include <sstream>
#include <string>

#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"

namespace velmur::fuzz {

// What a building needs without a GL context: the block catalog, materials of codes 0 to 2, and
// the program its avatars name (never made). Returns that program.
inline ShaderProgramBase* prepareBuildings() {
    BuildingVoxel::init();
    for (unsigned int code = 0; code < 3; ++code) {
        auto* material = new MaterialBase(std::to_string(code));
        material->setCode(code);
        (void)MaterialManager::getInstance()->addMaterial(material->getName(), material);
    }
    (void)ShaderProgramManagerBase::init();
    auto* program = new ShaderProgramBase();
    program->codeName = "Multi";
    ShaderProgramManager::getInstance()->getPrograms()["Multi"] = program;
    return program;
}

// The building's save; a building that cannot be saved is a finding.
inline std::string saved(const ObjectBuilt& building) {
    std::ostringstream out;
    if (!building.save(out)) __builtin_trap();
    return out.str();
}

}  // namespace velmur::fuzz
