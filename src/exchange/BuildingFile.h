#pragma once

#include <functional>
#include <string>

namespace velmur {

class BuildingVoxel;
class ObjectBuilt;
class ShaderProgramBase;

// Building saves read and written outside the editor, without a GL context.
class BuildingFile {
public:
    // Reads the save into the building (meshes not uploaded); false with one line in error. Only
    // a regular file of at most BuildingDocument::maxSaveBytes is read.
    [[nodiscard]] static bool read(const std::string& name, ObjectBuilt& building,
                                   std::string& error);
    // Writes beside the file and replaces it only once complete; false with one line in error.
    [[nodiscard]] static bool write(const std::string& name, const ObjectBuilt& building,
                                    std::string& error);

    // The program the building's meshes are saved with and read back by name ("Multi"): the
    // manager's, or without GL one that is registered but never compiled.
    static ShaderProgramBase* blockProgram();

    using Visit = std::function<void(int i, int j, int k, const BuildingVoxel& voxel)>;
    // Every block of the building with its cell, cluster by cluster.
    static void forEachBlock(const ObjectBuilt& building, const Visit& visit);
};

}  // namespace velmur
