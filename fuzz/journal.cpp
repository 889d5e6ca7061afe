// Reads any text as a journal of edits and makes its records again on a building through an
// undo history. Whatever was made, undoing it all must give back the building before, and
// redoing as many steps the building after.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "NullOutput.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/EditHistory.h"
#include "building/EditJournal.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"

namespace {

using velmur::EditHistory;
using velmur::EditJournal;
using velmur::ObjectBuilt;

velmur::ShaderProgramBase* program = nullptr;

bool prepare() {
    velmur::BuildingVoxel::init();
    for (unsigned int code = 0; code < 3; ++code) {
        auto* material = new velmur::MaterialBase(std::to_string(code));
        material->setCode(code);
        (void)velmur::MaterialManager::getInstance()->addMaterial(material->getName(), material);
    }
    (void)velmur::ShaderProgramManagerBase::init();
    program = new velmur::ShaderProgramBase();
    program->codeName = "Multi";
    velmur::ShaderProgramManager::getInstance()->getPrograms()["Multi"] = program;
    return true;
}

std::string saved(const ObjectBuilt& building) {
    std::ostringstream out;
    if (!building.save(out)) __builtin_trap();
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static const bool ready = prepare();
    (void)ready;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));

    ObjectBuilt building(16);
    building.shaderProgram = program;
    if (!building.setup()) __builtin_trap();
    const std::string before = saved(building);
    EditJournal::Contents contents;
    if (EditJournal::read(in, contents)) {
        EditHistory history(building);
        EditJournal::replay(contents, building, history);
        const std::string after = saved(building);
        // The journal may end on undos: only the steps undone here are redone.
        int undone = 0;
        while (history.undo()) ++undone;
        if (saved(building) != before) __builtin_trap();
        for (; undone > 0; --undone)
            if (!history.redo()) __builtin_trap();
        if (saved(building) != after) __builtin_trap();
    }
    building.releaseAvatars();
    return 0;
}
