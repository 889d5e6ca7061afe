#pragma once

#include <memory>
#include <string>
#include <vector>

#include "building/BuildingClip.h"
#include "math/Vector4D.h"

namespace velmur {

// One edit of a building as the user asked for it: one undo step and one journal record.
//
//     add 1 0 0 0 5 2                 (cell, block id, orientation, colour; into an empty cell)
//     set 1 0 0 0 5 2                 (the same, replacing what is there)
//     remove 0 0 0
//     fill 0 0 0 9 9 9 0 0 2          (two corner cells, inclusive; block, orientation, colour)
//     clear 0 0 0 9 9 9
//     paint 0 0 0 9 9 9 4             (colour only, where blocks are)
//     paste 5 0 5 <clip>              (the clip's lowest corner at the cell)
//     palette 7 0.5 0.25 1 1          (colour code; its red, green, blue, alpha in 0 … 1)
//     group <record> ; <record> ...   (applied as one)
struct BuildingCommand {
    enum class Kind { add, set, remove, fill, clear, paint, paste, palette, group };

    Kind kind = Kind::set;
    // The cell, or the box's first corner.
    int x0 = 0, y0 = 0, z0 = 0;
    // The box's other corner; equal to the first for one cell.
    int x1 = 0, y1 = 0, z1 = 0;
    unsigned int block = 0;
    unsigned int rotation = 0;
    unsigned int colour = 0;
    // The new colour of a palette command, whose code is colour.
    Vector4D rgba;
    std::shared_ptr<const BuildingClip> clip;
    std::vector<BuildingCommand> parts;

    static BuildingCommand add(int x, int y, int z, unsigned block, unsigned rotation,
                               unsigned colour);
    static BuildingCommand set(int x, int y, int z, unsigned block, unsigned rotation,
                               unsigned colour);
    static BuildingCommand remove(int x, int y, int z);
    static BuildingCommand fill(int x0, int y0, int z0, int x1, int y1, int z1, unsigned block,
                                unsigned rotation, unsigned colour);
    static BuildingCommand clear(int x0, int y0, int z0, int x1, int y1, int z1);
    static BuildingCommand paint(int x0, int y0, int z0, int x1, int y1, int z1, unsigned colour);
    static BuildingCommand paste(std::shared_ptr<const BuildingClip> clip, int x, int y, int z);
    static BuildingCommand palette(unsigned code, const Vector4D& colour);
    // Nested groups are flattened into one.
    static BuildingCommand group(std::vector<BuildingCommand> parts);

    // The lowest and highest cells the command may change; a palette command changes none (the
    // highest below the lowest).
    void bounds(int low[3], int high[3]) const;
    // The number of cells in bounds.
    long long cellCount() const;

    // The journal record, without checksum or line end.
    std::string record() const;
    // Reads a record written by record(); false, with the reason in error, on anything else
    // (numbers out of range, unknown block, a bad clip).
    [[nodiscard]] static bool fromRecord(const std::string& text, BuildingCommand& command,
                                         std::string& error);
};

}  // namespace velmur
