// Reads any text as a journal of edits and makes its records again on a building through an
// undo history. Whatever was made, undoing it all must give back the building before, and
// redoing as many steps the building after. Records of every command are read: cells, boxes,
// pastes with their clips and groups.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "BuildingFuzzSupport.h"
#include "NullOutput.h"
#include "building/BuildingCommand.h"
#include "building/EditHistory.h"
#include "building/EditJournal.h"
#include "building/ObjectBuilt.h"

using velmur::EditHistory;
using velmur::EditJournal;
using velmur::ObjectBuilt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    static velmur::ShaderProgramBase* const program = velmur::fuzz::prepareBuildings();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));

    ObjectBuilt building(16);
    building.shaderProgram = program;
    if (!building.setup()) __builtin_trap();
    const std::string before = velmur::fuzz::saved(building);
    EditJournal::Contents contents;
    if (EditJournal::read(in, contents)) {
        // Boxes are replayed whole: large ones only cost time, not coverage.
        for (size_t n = 0; n < contents.records.size(); ++n) {
            velmur::BuildingCommand command;
            std::string error;
            if (velmur::BuildingCommand::fromRecord(contents.records[n], command, error) &&
                command.cellCount() > 4096) {
                contents.records.resize(n);
                break;
            }
        }
        EditHistory history(building);
        EditJournal::replay(contents, history);
        const std::string after = velmur::fuzz::saved(building);
        // The journal may end on undos: only the steps undone here are redone.
        int undone = 0;
        while (history.undo()) ++undone;
        if (velmur::fuzz::saved(building) != before) __builtin_trap();
        for (; undone > 0; --undone)
            if (!history.redo()) __builtin_trap();
        if (velmur::fuzz::saved(building) != after) __builtin_trap();
    }
    building.releaseAvatars();
    return 0;
}
