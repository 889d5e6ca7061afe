/*
 * Writes and reads the compact binary form of a building, as the header lays it out. write appends
 * the grid, the palette and each cluster's cell record after the magic and version, then a CRC-32
 * of every byte before it. read checks the magic, the length and the checksum before anything
 * else. A Reader then walks the grid, the palette and the clusters, checking each cluster's runs
 * through readCellRuns and counting blocks, and keeps each record's bytes. Only once the whole
 * file has passed does read build new cluster buffers, whose cells are decoded from their records
 * when first needed. encodeCells writes one cluster's record and decodeRuns and decodeCells read
 * it back; the edit history also calls decodeCells to restore cells it kept as a record.
 */
#include "building/CompactBuilding.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "core/Crc32.h"
#include "geometry/Material.h"
#include "geometry/MaterialManager.h"

namespace velmur {

namespace {

// What a file may make of a few bytes: a cluster of one kind of cell costs some ten bytes
// whatever its edge, so the blocks a file holds are bounded apart from its size (eight times
// the 16.8 million blocks of the largest buildings edited).
constexpr long long maxBlocks = 1LL << 27;

// Appends to the caller's string and never clears it, so write can put the magic first and
// encodeCells can add to bytes already there.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out(out) {}
    // Only the low byte is kept, so callers may pass wider values; u32 and varint rely on this
    // when they shift.
    void u8(unsigned value) { out.push_back(static_cast<char>(value & 0xFFu)); }
    void u32(uint32_t value) {
        // Least significant byte first: 0x01020304 is written as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8) u8(value >> shift);
    }
    void f32(float value) {
        uint32_t bits = 0;
        // memcpy copies the float's bit pattern unchanged, so NaN payloads and negative zero come
        // back exactly as they were written.
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void varint(uint64_t value) {
        // Seven bits per byte, low bits first, with the high bit set on every byte but the last:
        // 300 is written as 0xAC 0x02.
        for (; value >= 0x80u; value >>= 7) u8(static_cast<unsigned>(value) | 0x80u);
        u8(static_cast<unsigned>(value));
    }

private:
    std::string& out;
};

// Reads stop at the end: every read past it gives 0 and marks the reader failed.
class ByteReader {
public:
    ByteReader(const unsigned char* begin, const unsigned char* end) : p(begin), end(end) {}
    bool failed() const { return broken; }
    bool atEnd() const { return p == end; }
    const unsigned char* position() const { return p; }
    unsigned u8() {
        // The pointer stays at the end and broken stays set, so a caller may read several fields
        // and test failed() once, as readGrid does.
        if (p == end) {
            broken = true;
            return 0;
        }
        return *p++;
    }
    uint32_t u32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= uint32_t(u8()) << shift;
        return value;
    }
    float f32() {
        const uint32_t bits = u32();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // At most 63 bits: longer numbers are damage.
    uint64_t varint() {
        uint64_t value = 0;
        // The shift takes 0, 7, … 56: at most nine bytes. A failed u8 returns 0, which has its
        // high bit clear, so a read cut short ends here too and failed() reports it.
        for (int shift = 0; shift < 63; shift += 7) {
            const unsigned byte = u8();
            value |= uint64_t(byte & 0x7Fu) << shift;
            if ((byte & 0x80u) == 0) return value;
        }
        broken = true;
        return 0;
    }

private:
    const unsigned char* p;
    const unsigned char* end;
    bool broken = false;
};

// A cell as written: block id + 1 (0 empty), orientation, material code.
uint64_t cellKey(const BuildingVoxel* voxel) {
    // Bits 0 to 31 hold block id + 1, bits 32 to 39 the orientation, and bits 40 up the material
    // code. A null voxel gives 0, so empty cells form a kind of their own.
    if (!voxel) return 0;
    return (uint64_t(voxel->block->id) + 1) | uint64_t(voxel->rotationCode) << 32 |
           uint64_t(voxel->material->getCode()) << 40;
}

}  // namespace

bool CompactBuilding::encodeCells(const VoxelBufferDenseObject<BuildingVoxel>& cluster,
                                  std::string& bytes) {
    // Called before data is walked, because read gives clusters cells that are made only later.
    cluster.makeCells();
    ByteWriter out(bytes);
    std::vector<uint64_t> kinds;
    std::unordered_map<uint64_t, uint64_t> kindOf;
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    // Each run is stored as (length, kind index). current starting at 0 does no harm, because the
    // runs.empty() test stops the first cell from joining a run that does not exist.
    uint64_t current = 0;
    for (const BuildingVoxel* voxel : cluster.data) {
        // Nothing is appended until the loop ends, so a refusal leaves bytes as it was.
        if (voxel && (!voxel->block || !voxel->material)) return false;
        const uint64_t key = cellKey(voxel);
        if (!runs.empty() && key == current) {
            ++runs.back().first;
            continue;
        }
        current = key;
        // Kinds are numbered in the order they first appear. For the cells A A empty A this gives
        // kinds [A, empty] and runs (2,0) (1,1) (1,0).
        auto [kind, added] = kindOf.emplace(key, kinds.size());
        if (added) kinds.push_back(key);
        runs.emplace_back(1, kind->second);
    }
    out.varint(kinds.size());
    for (uint64_t key : kinds) {
        // A low part of 0 is an empty kind; no orientation or material follows it, which matches
        // readCellRuns skipping them.
        out.varint(key & 0xFFFFFFFFu);
        if ((key & 0xFFFFFFFFu) == 0) continue;
        out.u8(static_cast<unsigned>(key >> 32) & 0xFFu);
        out.varint(key >> 40);
    }
    // The runs follow all the kinds, so the reader knows K before it checks any run's kind index.
    for (const auto& [length, kind] : runs) {
        out.varint(length);
        out.varint(kind);
    }
    return true;
}

namespace {

// One kind of cell of a cluster: an empty cell has no block.
struct CellKind {
    const BuildingBlock* block = nullptr;
    const Material* material = nullptr;
    unsigned rotation = 0;
};

// Reads the record of cluster n's cells (from K on), cells in all, and calls
// onRun(first, length, kind) for each run of blocks; onRun may refuse the run with false. False,
// with why, on damage.
template <class OnRun>
bool readCellRuns(ByteReader& in, uint64_t cells, uint64_t n, OnRun onRun, std::string& why) {
    const uint64_t kindCount = in.varint();
    // With no kind, no cell can be covered. Refusing more kinds than cells also bounds the vector
    // allocated next by the cluster's size, whatever the file claims.
    if (in.failed() || kindCount == 0 || kindCount > cells) {
        why = "cells of cluster " + std::to_string(n) + " damaged";
        return false;
    }
    std::vector<CellKind> kinds(kindCount);
    for (CellKind& kind : kinds) {
        // An empty kind keeps its null block, and that is how runs of empty cells skip onRun
        // below.
        const uint64_t block = in.varint();
        if (block == 0) continue;
        kind.rotation = in.u8();
        const uint64_t code = in.varint();
        // On a cut the first run read below fails as well, so the error reported is "cut short".
        if (in.failed()) break;
        // Ids that do not fit in 32 bits cannot be looked up; they become null and are refused
        // like unknown ids.
        kind.block =
            block <= 0xFFFFFFFFu
                ? BuildingStore::getInstance()->getBuildingBlock(static_cast<unsigned>(block - 1))
                : nullptr;
        if (!kind.block) {
            why = "unknown block id " + std::to_string(block - 1);
            return false;
        }
        if (kind.rotation >= BuildingVoxel::rotationCount) {
            why = "orientation " + std::to_string(kind.rotation) + " out of range";
            return false;
        }
        kind.material =
            code <= 0xFFFFFFFFu
                ? MaterialManager::getInstance()->getMaterialByCode(static_cast<unsigned>(code))
                : nullptr;
        if (!kind.material) {
            why = "unknown material code " + std::to_string(code);
            return false;
        }
    }
    // filled counts the cells covered so far. Because a length may not exceed cells - filled, the
    // loop ends exactly at cells. With 8 cells, runs of 5 and 3 pass, while a run of 4 after the 5
    // is refused.
    uint64_t filled = 0;
    while (filled < cells) {
        const uint64_t length = in.varint();
        const uint64_t which = in.varint();
        if (in.failed()) {
            why = "cut short in cluster " + std::to_string(n);
            return false;
        }
        if (length == 0 || length > cells - filled || which >= kindCount) {
            why = "runs of cluster " + std::to_string(n) + " damaged";
            return false;
        }
        // A run the callback refuses returns without setting why here; Reader's callback writes
        // its own message through fail into the same string.
        if (kinds[which].block && !onRun(filled, length, kinds[which])) return false;
        filled += length;
    }
    return true;
}

// A cluster as the file lists it: its cells' record, when it has cells.
struct ClusterRecord {
    long long index = 0;
    bool hasCells = false;
    std::string cells;
};

// Reads a file through, checking every byte and counting its blocks, and keeps each cluster's
// record: the cells are made from the records once the whole file is known to be sound.
class Reader {
public:
    Reader(ByteReader& in, ObjectBuilt::Grid& grid, std::string& error)
        : in(in), grid(grid), error(error) {}

    // Every field is read before failed() is tested once, since reads past the end just give 0.
    bool readGrid(const ObjectBuilt& building) {
        const auto size = static_cast<int32_t>(in.u32());
        const auto clusterSize = static_cast<int32_t>(in.u32());
        const float scale = in.f32();
        const unsigned empty = in.u8();
        float start[4];
        for (float& value : start) value = in.f32();
        if (in.failed()) return fail("cut short in its grid");
        // Only the size and cluster size must match the building's; the scale, empty flag and
        // origin are taken from the file.
        if (size != building.voxels.size || clusterSize != building.voxels.clusterSize)
            return fail("grid of size " + std::to_string(size) + " with clusters of " +
                        std::to_string(clusterSize) + " is not the building's (" +
                        std::to_string(building.voxels.size) + ", " +
                        std::to_string(building.voxels.clusterSize) + ")");
        // !(scale > 0) also refuses NaN, which any comparison fails.
        if (!(scale > 0.0f) || !std::isfinite(scale) || empty > 1)
            return fail("grid scale or flag out of range");
        for (float value : start)
            if (!std::isfinite(value)) return fail("grid origin is not a number");
        grid.setSize(size);
        grid.clusterSize = clusterSize;
        // Worked out in long long, so large cluster sizes do not overflow int.
        grid.clusterSizeSquare = static_cast<long long>(clusterSize) * clusterSize;
        grid.scale = scale;
        grid.empty = empty != 0;
        grid.start = Vector4D(start[0], start[1], start[2], start[3]);
        return true;
    }

    bool readPalette(BuildingPalette& palette) {
        // A flag of 0 writes nothing here: the palette keeps the colours it was constructed with.
        const unsigned kept = in.u8();
        if (in.failed()) return fail("cut short in its palette");
        if (kept > 1) return fail("palette flag out of range");
        for (unsigned code = 0; code < BuildingPalette::size && kept == 1; ++code) {
            float rgba[4];
            for (float& value : rgba) value = in.f32();
            const Vector4D colour(rgba[0], rgba[1], rgba[2], rgba[3]);
            if (in.failed()) return fail("cut short in its palette");
            if (!BuildingPalette::isColour(colour))
                return fail("palette colour " + std::to_string(code) + " out of range");
            (void)palette.set(code, colour);
        }
        return true;
    }

    bool readClusters() {
        // The grid size is half the clusters per axis, so there are (2·size)³ clusters: size 2
        // gives 64.
        const long long clusterCount = 8LL * grid.size * grid.size * grid.size;
        const uint64_t count = in.varint();
        if (in.failed() || count > uint64_t(clusterCount)) return fail("cluster count damaged");
        // Starting at -1 makes the first gap the first index itself: gaps 5 then 0 give indices 5
        // and 6.
        long long index = -1;
        for (uint64_t n = 0; n < count; ++n) {
            const uint64_t gap = in.varint();
            const unsigned store = in.u8();
            if (in.failed()) return fail("cut short at cluster " + std::to_string(n));
            // The bound keeps each index below clusterCount and above the previous one: from -1
            // with 64 clusters, the gap must be below 64, so the index is at most 63.
            if (gap >= uint64_t(clusterCount - index - 1) || store > 1)
                return fail("cluster " + std::to_string(n) + " damaged");
            index += static_cast<long long>(gap) + 1;
            clusters.push_back({index, store == 1, {}});
            if (store == 1 && !readCells(clusters.back().cells, n)) return false;
        }
        return true;
    }

    long long blocks = 0;
    std::vector<ClusterRecord> clusters;

private:
    bool readCells(std::string& record, uint64_t n) {
        const uint64_t cells = uint64_t(grid.clusterSize) * uint64_t(grid.clusterSizeSquare);
        // The record keeps exactly the bytes readCellRuns consumed, from K on, which is the form
        // decodeRuns expects.
        const unsigned char* start = in.position();
        const bool read = readCellRuns(
            in, cells, n,
            [&](uint64_t, uint64_t length, const CellKind&) {
                // The count runs across the whole file. fail returns false, so past maxBlocks the
                // callback refuses the run and stops the read with error set.
                blocks += static_cast<long long>(length);
                return blocks <= maxBlocks ||
                       fail("more than " + std::to_string(maxBlocks) + " blocks");
            },
            error);
        if (read)
            record.assign(reinterpret_cast<const char*>(start),
                          static_cast<size_t>(in.position() - start));
        return read;
    }

    bool fail(const std::string& why) {
        error = why;
        return false;
    }

    ByteReader& in;
    ObjectBuilt::Grid& grid;
    std::string& error;
};

}  // namespace

bool CompactBuilding::decodeRuns(const std::string& record, uint64_t cells,
                                 const RunVisitor& visit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    ByteReader in(bytes, bytes + record.size());
    std::string why;
    // The cluster number only goes into a message that is thrown away. atEnd makes bytes after the
    // last run count as damage.
    return readCellRuns(
               in, cells, 0,
               [&](uint64_t first, uint64_t length, const CellKind& kind) {
                   visit(first, length, kind.block, kind.rotation, kind.material);
                   return true;
               },
               why) &&
           in.atEnd();
}

bool CompactBuilding::decodeCells(const std::string& record, uint64_t cells,
                                  const CellVisitor& visit) {
    return decodeRuns(record, cells,
                      [&](uint64_t first, uint64_t length, const BuildingBlock* block,
                          unsigned int rotation, const Material* material) {
                          // Each run is spread into one call per cell, in storage order.
                          for (uint64_t c = first; c < first + length; ++c)
                              visit(c, block, rotation, material);
                      });
}

bool CompactBuilding::isCompactName(const std::string& name) {
    // sizeof counts the terminating zero, hence the - 1. A name that is only the extension is not
    // accepted.
    const size_t n = sizeof extension - 1;
    return name.size() > n && name.compare(name.size() - n, n, extension) == 0;
}

bool CompactBuilding::hasMagic(const void* data, size_t size) {
    return size >= sizeof magic && std::memcmp(data, magic, sizeof magic) == 0;
}

bool CompactBuilding::write(const ObjectBuilt& building, std::string& bytes, std::string& error) {
    // assign replaces whatever the string held; everything after this is appended.
    bytes.assign(magic, sizeof magic);
    ByteWriter out(bytes);
    out.u32(version);
    const ObjectBuilt::Grid& grid = building.voxels;
    out.u32(static_cast<uint32_t>(grid.size));
    out.u32(static_cast<uint32_t>(grid.clusterSize));
    out.f32(grid.scale);
    out.u8(grid.empty ? 1 : 0);
    for (float value : {grid.start.x, grid.start.y, grid.start.z, grid.start.w}) out.f32(value);
    const BuildingPalette& palette = building.getPalette();
    const bool start = palette.isStart();
    // 0 stands for the start palette and 1 for the BuildingPalette::size colours that follow.
    out.u8(start ? 0 : 1);
    for (unsigned code = 0; code < BuildingPalette::size && !start; ++code) {
        const Vector4D& colour = palette.colour(code);
        for (float value : {colour.x, colour.y, colour.z, colour.w}) out.f32(value);
    }
    out.varint(grid.denseBuffers.size());
    long long previous = -1;
    for (const auto& [index, cluster] : grid.denseBuffers) {
        // Gaps between indices: clusters 3 and 7 are written as 3 and 3.
        out.varint(static_cast<uint64_t>(index - previous - 1));
        previous = index;
        out.u8(cluster->empty ? 0 : 1);
        if (cluster->empty) continue;
        const std::string* record = nullptr;
        if (!building.compactCells(index, record)) {
            error = "a block without block or material in cluster " + std::to_string(index);
            return false;
        }
        bytes += *record;
    }
    // The checksum covers the magic, the version and every cluster.
    out.u32(Crc32::of(bytes.data(), bytes.size()));
    return true;
}

bool CompactBuilding::read(const void* data, size_t size, ObjectBuilt& building,
                           std::string& error) {
    if (!hasMagic(data, size)) {
        error = "not a compact building file";
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Past the magic, the version and the checksum need 4 bytes each.
    if (size < sizeof magic + 8) {
        error = "compact building file cut short";
        return false;
    }
    // The checksum is the last 4 bytes and covers all bytes before them.
    ByteReader tail(bytes + size - 4, bytes + size);
    if (tail.u32() != Crc32::of(bytes, size - 4)) {
        error = "compact building file damaged: wrong checksum";
        return false;
    }
    // This reader stops before the checksum, so atEnd below means every body byte was used.
    ByteReader in(bytes + sizeof magic, bytes + size - 4);
    const uint32_t fileVersion = in.u32();
    if (fileVersion != version) {
        error = "compact building file of version " + std::to_string(fileVersion) +
                ", this program reads version " + std::to_string(version);
        return false;
    }
    // The grid and palette are built on the side; the building is untouched until replaceGrid, so
    // any failure leaves it as it was.
    ObjectBuilt::Grid grid;
    BuildingPalette palette;
    Reader reader(in, grid, error);
    if (!reader.readGrid(building) || !reader.readPalette(palette) || !reader.readClusters()) {
        // error already holds the detail; this only adds the prefix.
        error = "compact building file damaged: " + error;
        return false;
    }
    if (!in.atEnd()) {
        error = "compact building file damaged: bytes after its clusters";
        return false;
    }
    // The file is sound. Each cluster's cells are made from its record when first asked for;
    // the meshes are made from the records alone.
    const uint64_t cells = uint64_t(grid.clusterSize) * uint64_t(grid.clusterSizeSquare);
    std::unordered_map<long long, std::string> records;
    for (ClusterRecord& record : reader.clusters) {
        // Every listed cluster gets a buffer, including clusters stored without cells.
        auto* cluster = new VoxelBufferDenseObject<BuildingVoxel>();
        grid.denseBuffers.emplace(record.index, cluster);
        cluster->setSize(static_cast<int>(grid.clusterSize));
        if (!record.hasCells) continue;
        // The record is copied here before it is moved into the lambda below; the order matters.
        records.emplace(record.index, record.cells);
        // The lambda holds its own record and cell count, and decodes only when the cluster's
        // cells are first asked for.
        cluster->makeCellsLater([cells, kept = std::move(record.cells)](
                                    std::vector<BuildingVoxel*>& data) {
            // The record was read through when the file was opened: it decodes.
            (void)decodeRuns(kept, cells,
                             [&data](uint64_t first, uint64_t length, const BuildingBlock* block,
                                     unsigned int rotation, const Material* material) {
                                 for (uint64_t c = first; c < first + length; ++c) {
                                     // c stays below cells, which is data's size for a cluster of
                                     // that edge, because readCellRuns bounded every run.
                                     BuildingVoxel* voxel = block->createVoxel();
                                     voxel->rotationCode = rotation;
                                     voxel->material = material;
                                     data[c] = voxel;
                                 }
                             });
        });
    }
    // The block count gathered while reading goes with the new grid.
    building.replaceGrid(grid, palette, reader.blocks, std::move(records));
    return true;
}

}  // namespace velmur
