/*
 * Reads and writes building saves through BuildingDocument, and walks a loaded building's blocks.
 * read first gives the building the "Multi" program from blockProgram. It then sends std::cout
 * into a string while readFile runs, so the engine's trace stays off the terminal yet can still
 * explain a failure. write turns each writeFile result into one line. forEachBlock skips clusters
 * marked empty, decodes each cluster's key into cluster coordinates and reports every present
 * voxel at its absolute cell.
 */
#include "exchange/BuildingFile.h"

#include <iostream>
#include <sstream>

#include "building/BuildingDocument.h"
#include "building/ObjectBuilt.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"

namespace velmur {

namespace {

// The engine reports on the log stream; its first error line explains a refused save.
std::string firstError(const std::string& log) {
    // Each line gets a prefix test, since rfind from position 0 matches only at the start. When no
    // line matches, the result is the empty string and read ends its message without a colon.
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("[ERROR]", 0) == 0 || line.rfind("[Error", 0) == 0) return line;
    return std::string();
}

}  // namespace

ShaderProgramBase* BuildingFile::blockProgram() {
    const char* const name = "Multi";
    if (!ShaderProgramManagerBase::init()) return nullptr;
    auto& programs = ShaderProgramManager::getInstance()->getPrograms();
    auto found = programs.find(name);
    if (found != programs.end()) return dynamic_cast<ShaderProgramBase*>(found->second);
    // A program is made only when the manager has none by that name. It is stored in the manager's
    // map, so later calls and the reader find this same one.
    auto* program = new ShaderProgramBase();
    program->codeName = name;
    programs[name] = program;
    return program;
}

bool BuildingFile::read(const std::string& name, ObjectBuilt& building, std::string& error) {
    building.shaderProgram = blockProgram();
    std::ostringstream log;
    std::streambuf* previous = std::cout.rdbuf(log.rdbuf());
    std::string why;
    const BuildingDocument::FileResult result =
        BuildingDocument::readFile(name, building, false, why);
    std::cout.rdbuf(previous);
    switch (result) {
        case BuildingDocument::FileResult::done:
            return true;
        case BuildingDocument::FileResult::cannotOpen:
        case BuildingDocument::FileResult::notAFile:
            error = why;
            return false;
        case BuildingDocument::FileResult::notASave:
            error = name + " is not a building save";
            return false;
        // Any other result is explained by the first error line the engine logged.
        default: {
            const std::string reason = firstError(log.str());
            error = name + " could not be read" + (reason.empty() ? "" : ": " + reason);
            return false;
        }
    }
}

bool BuildingFile::write(const std::string& name, const ObjectBuilt& building, std::string& error) {
    switch (BuildingDocument::writeFile(name, building)) {
        case BuildingDocument::FileResult::done:
            return true;
        case BuildingDocument::FileResult::cannotOpen:
            error = "cannot write " + name + ".tmp";
            return false;
        case BuildingDocument::FileResult::cannotReplace:
            error = "cannot replace " + name;
            return false;
        default:
            error = "cannot write " + name;
            return false;
    }
}

void BuildingFile::forEachBlock(const ObjectBuilt& building, const Visit& visit) {
    const long long s = building.voxels.size;
    const long long c = building.voxels.clusterSize;
    for (const auto& [key, cluster] : building.voxels.denseBuffers) {
        if (cluster->empty) continue;
        // The cluster coordinates packed in the key, i slowest.
        const long long q = key / (4 * s * s);
        const long long r = key - q * 4 * s * s;
        const long long ci = q - s, cj = r / (2 * s) - s, ck = r % (2 * s) - s;
        // A block's cell is the cluster's origin plus its local index: with c = 16, ci = −1 and i
        // = 3, the block is at i = −13.
        for (int k = 0; k < cluster->size; ++k)
            for (int j = 0; j < cluster->size; ++j)
                for (int i = 0; i < cluster->size; ++i)
                    if (const BuildingVoxel* voxel = cluster->getDensityLocal(i, j, k))
                        visit(static_cast<int>(ci * c + i), static_cast<int>(cj * c + j),
                              static_cast<int>(ck * c + k), *voxel);
    }
}

}  // namespace velmur
