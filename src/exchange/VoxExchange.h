#pragma once

#include <functional>
#include <string>

#include "exchange/VoxFile.h"

namespace velmur {

class ObjectBuilt;

// Buildings to and from MagicaVoxel scenes. A cell (i, j, k) of the building (y up) is the
// voxel (i, −k − 1, j) of the file (z up), so that neither is mirrored. Colour code k is the
// file's colour index k + 1, the palette's entry k its colour both ways; the format has no
// index for code 255.
class VoxExchange {
public:
    struct Report {
        size_t blocks = 0;
        size_t models = 0;
        // Blocks of another shape than the cube, written as whole voxels.
        size_t flattened = 0;
        // Colours of the file's voxels.
        size_t colours = 0;
        // Blocks of code 255, written in the nearest other colour used.
        size_t recoloured = 0;
        // Voxels on a cell that an earlier voxel of the scene had filled.
        size_t overlapping = 0;
    };

    // Every block as a voxel; a building wider than 256 cells is cut into models of at most
    // 256 a side, each placed by its transform.
    static VoxFile toVox(const ObjectBuilt& building, Report& report);
    // Every voxel of the scene as a cube of its colour, the file's palette (or the format's
    // default one) becoming the building's; false with one line in error, and the building
    // untouched, when a voxel falls outside the grid.
    // progress, when given, is told the share of the work done, from 0 to 1.
    [[nodiscard]] static bool toBuilding(const VoxFile& file, ObjectBuilt& building, Report& report,
                                         std::string& error,
                                         const std::function<void(double)>& progress = nullptr);
};

}  // namespace velmur
