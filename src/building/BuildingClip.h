#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmur {

class ObjectBuilt;

// What one cell of a clip holds: a catalog block with its orientation (0 to 23, as in the save
// file) and colour (a material code), or nothing.
struct ClipCell {
    static constexpr uint8_t empty = 0xFF;
    uint8_t block = empty;
    uint8_t rotation = 0;
    uint16_t colour = 0;

    bool isEmpty() const { return block == empty; }
    bool operator==(const ClipCell& o) const {
        return block == o.block && (isEmpty() || (rotation == o.rotation && colour == o.colour));
    }
    bool operator!=(const ClipCell& o) const { return !(*this == o); }
};

// The blocks of a box of cells, kept apart from any building: copied from one, turned and
// mirrored, pasted into one. Cells run x fastest, then y, then z. A paste puts the clip's lowest
// corner (cell 0, 0, 0) at the cell it is given; its empty cells leave the building as it is.
class BuildingClip {
public:
    // Largest side a clip may have: a building's whole grid.
    static constexpr int maxSide = 4096;
    // Most cells a clip may have (a gigabyte of cells).
    static constexpr long long maxCells = 1LL << 28;

    // A clip without cells, of size 0 × 0 × 0.
    BuildingClip() = default;
    // A clip of sx × sy × sz empty cells; every side from 1 to maxSide and no more than maxCells
    // cells, or else a clip without cells as the default one.
    BuildingClip(int sx, int sy, int sz);

    // The blocks of the box between two corner cells (inclusive, in any order); cells outside
    // the building's grid are empty. A box with a side past maxSide or more than maxCells cells
    // gives a clip without cells, as the default one: no box that large can be handled whole. A
    // voxel without material, or with a code past 65535, takes colour 0.
    static BuildingClip copy(ObjectBuilt& building, int x0, int y0, int z0, int x1, int y1, int z1);

    // A quarter turn about axis 0 (x), 1 (y) or 2 (z), +90° by the right-hand rule, quarters
    // times (negative: the other way). Every block moves to its new cell and takes the
    // orientation whose shape is its turned shape. Any other axis changes nothing.
    void turn(int axis, int quarters);
    // The mirror image across axis (x becomes -x for axis 0): every block takes the orientation
    // whose shape is its mirrored shape. Any other axis changes nothing.
    void mirror(int axis);

    int sizeX() const { return size[0]; }
    int sizeY() const { return size[1]; }
    int sizeZ() const { return size[2]; }
    const ClipCell& at(int x, int y, int z) const { return cells[index(x, y, z)]; }
    ClipCell& at(int x, int y, int z) { return cells[index(x, y, z)]; }
    long long blockCount() const;

    // One line of text (no line end) for the journal: the size, then the cells run-length
    // encoded, all separated by single spaces. A cell is block:rotation:colour, a run of n equal
    // cells n*block:rotation:colour and a run of n empty cells n* (1* for a single one):
    // "3 2 1 3* 0:5:2 2*1:0:0" holds three empty cells, a block 0 and two blocks 1. fromText
    // reads it back; false, with a one-line reason in error and clip unchanged, on anything
    // else: malformed text, a side out of 1 to maxSide, more than maxCells cells, a block the
    // catalog lacks, a rotation past 23, a colour past 65535 or runs that do not fill the size
    // exactly. A clip without cells writes "0 0 0", which does not read back.
    std::string toText() const;
    [[nodiscard]] static bool fromText(const std::string& text, BuildingClip& clip,
                                       std::string& error);

    bool operator==(const BuildingClip& o) const {
        return size[0] == o.size[0] && size[1] == o.size[1] && size[2] == o.size[2] &&
               cells == o.cells;
    }

    int size[3] = {0, 0, 0};
    std::vector<ClipCell> cells;

private:
    size_t index(int x, int y, int z) const {
        return (static_cast<size_t>(z) * size[1] + y) * size[0] + x;
    }
};

}  // namespace velmur
