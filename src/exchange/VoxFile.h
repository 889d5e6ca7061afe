#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmur {

// A MagicaVoxel .vox file: models of at most 256 cells a side (SIZE and XYZI chunks), the
// palette (RGBA) and the scene graph that places the models (nTRN, nGRP, nSHP). Coordinates are
// the file's own, z up. Reading checks every size against the bytes that hold it, so a damaged
// file is refused with one line and never read past its end.
class VoxFile {
public:
    static constexpr int maxSide = 256;
    // More voxels than this in the scene is refused rather than expanded in memory.
    static constexpr size_t maxPlacedVoxels = size_t(1) << 24;
    // A larger file is refused before it is read. A model of 256³ voxels takes 64 MiB (4 bytes
    // a voxel); with the palette, the scene graph and other chunks, a file this size holds
    // sixteen such models, far more than the scene may place.
    static constexpr uint64_t maxFileBytes = uint64_t(1) << 30;

    struct Voxel {
        uint8_t x, y, z, colour;
    };
    struct Model {
        int size[3] = {1, 1, 1};
        std::vector<Voxel> voxels;
    };
    // A signed permutation of the axes and a translation: cell = rotation × (v − pivot) + t.
    struct Transform {
        int rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        int translation[3] = {0, 0, 0};
        Transform then(const Transform& inner) const;
    };
    struct Instance {
        int model = 0;
        Transform transform;
    };
    struct PlacedVoxel {
        int x, y, z;
        uint8_t colour;
    };

    std::vector<Model> models;
    // Where the models stand; a file without a scene graph shows each model once, unmoved.
    std::vector<Instance> instances;
    // Colour index c (1 … 255) is palette[c − 1], as red, green, blue, alpha.
    std::array<std::array<uint8_t, 4>, 256> palette{};
    bool hasPalette = false;

    // False with one line in error; the file's content is then not to be used.
    [[nodiscard]] bool read(const uint8_t* data, size_t size, std::string& error);
    // Reads a regular file of at most maxFileBytes that begins with "VOX "; any other is refused
    // before its bytes are read.
    [[nodiscard]] bool readFile(const std::string& name, std::string& error);
    // The file's bytes: every model with its instance (translations only) and the palette.
    std::vector<uint8_t> write() const;
    // Replaces the file whole or not at all (see AtomicFile).
    [[nodiscard]] bool writeFile(const std::string& name, std::string& error) const;

    // Every voxel of every instance at its cell of the scene.
    std::vector<PlacedVoxel> placedVoxels() const;
    // The pivot of a model, about which its instance turns: the cell at half its size.
    static std::array<int, 3> pivot(const Model& model);
    // The transform of a MagicaVoxel rotation byte; false for a byte that names no rotation.
    static bool rotationFromByte(uint8_t bits, Transform& out);
};

}  // namespace velmur
