#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace velmur {

class BuildingBlock;
class BuildingVoxel;
class Material;
class ObjectBuilt;
template <class T>
class VoxelBufferDenseObject;

// The compact binary form of a building, for files named *.velmur: the cells cluster by
// cluster, the palette and the grid's parameters; no meshes, which are made again from the
// cells on reading. Numbers are little-endian; "varint" is an unsigned LEB128 number.
//
//     magic             8 bytes: "VELMUR", 0x1A, 0x0A
//     version           u32 (1)
//     grid              i32 size (clusters per axis / 2), i32 cluster size, f32 scale,
//                       u8 empty flag, f32 x, y, z, w of the origin
//     palette           u8 0: the start's colours; 1: 256 × f32 red, green, blue, alpha
//     clusters          varint count, then for each, by increasing index:
//                         varint index - previous index - 1 (the first: its index)
//                         u8 store: 0 without cells, 1 with cells
//                         with cells: varint K, the cluster's distinct cells, each
//                           varint block id + 1 (0: an empty cell), and for a block
//                           u8 orientation, varint material code;
//                         then runs of cells in storage order (x fastest, then y, then z)
//                           covering the cluster exactly: varint length, varint cell (< K)
//     checksum          u32 CRC-32 of every byte before it
//
// A cluster of one kind of cell (all empty, or all the same block) takes a few bytes.
class CompactBuilding {
public:
    static constexpr uint32_t version = 1;
    // Some 4 bytes a block at worst: room for the most blocks a file may hold.
    static constexpr uint64_t maxFileBytes = uint64_t(1) << 30;
    static constexpr char extension[] = ".velmur";
    static constexpr char magic[8] = {'V', 'E', 'L', 'M', 'U', 'R', 0x1A, 0x0A};

    // Whether a file name asks for this format.
    static bool isCompactName(const std::string& name);
    // Whether bytes start as a file of this format does.
    static bool hasMagic(const void* data, size_t size);

    // The file's bytes for the building; false, with one line in error, when a block has no
    // block or material (as the text save refuses).
    [[nodiscard]] static bool write(const ObjectBuilt& building, std::string& bytes,
                                    std::string& error);
    // Appends the record of a cluster's cells (from K on); false when a cell has no block or
    // material.
    [[nodiscard]] static bool encodeCells(const VoxelBufferDenseObject<BuildingVoxel>& cluster,
                                          std::string& bytes);
    // Calls visit(position in storage order, block, orientation, material) for each block of a
    // record that encodeCells wrote for a cluster of that many cells; false when the record is
    // damaged.
    using CellVisitor =
        std::function<void(uint64_t, const BuildingBlock*, unsigned int, const Material*)>;
    [[nodiscard]] static bool decodeCells(const std::string& record, uint64_t cells,
                                          const CellVisitor& visit);
    // The same by runs: visit(first position, length, block, orientation, material) for each
    // run of equal blocks.
    using RunVisitor = std::function<void(uint64_t, uint64_t, const BuildingBlock*, unsigned int,
                                          const Material*)>;
    [[nodiscard]] static bool decodeRuns(const std::string& record, uint64_t cells,
                                         const RunVisitor& visit);
    // Replaces the building's cells and palette by the file's and makes every cluster's mesh
    // again (not uploaded); false, with one line in error and the building as it was, on any
    // damage: a wrong checksum, a cut or overlong file, a grid other than the building's, an
    // unknown block or material, runs that do not cover a cluster.
    [[nodiscard]] static bool read(const void* data, size_t size, ObjectBuilt& building,
                                   std::string& error);
};

}  // namespace velmur
