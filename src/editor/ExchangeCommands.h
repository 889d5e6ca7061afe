#pragma once

#include <string>
#include <vector>

namespace velmur {

// The commands that take a building out of the editor or bring one in, run without a window.
// Each returns the exit code; a failure is one line on standard error and writes nothing.
class ExchangeCommands {
public:
    // FILE OUT.obj: the building's outer faces with OUT.mtl beside them.
    static int exportObj(const std::vector<std::string>& arguments);
    // FILE OUT.vox: the blocks as voxels of the palette colours.
    static int exportVox(const std::vector<std::string>& arguments);
    // FILE OUT.glb: the building's outer faces as binary glTF, a material per colour.
    static int exportGltf(const std::vector<std::string>& arguments);
    // IN.vox FILE: every voxel as a cube of its colour, the file's palette the building's.
    static int importVox(const std::vector<std::string>& arguments);
    // IN OUT: the building of IN written to OUT, in the compact format when OUT is named
    // *.velmur, as text otherwise.
    static int convert(const std::vector<std::string>& arguments);
    // FILE OUT.png [--size WxH]: a picture of the whole building, drawn offscreen.
    static int render(const std::vector<std::string>& arguments);
};

}  // namespace velmur
