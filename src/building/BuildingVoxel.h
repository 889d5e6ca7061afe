#pragma once

#include <istream>
#include <ostream>

#include "core/ISerializable.h"
#include "math/Matrix4D.h"

namespace velmur {

class BuildingBlock;
class LineWriter;
class Material;

// What an occupied cell holds: a catalog block, its material and one of the 24 axis-aligned
// orientations of the cube. Neither the block nor the material is owned.
class BuildingVoxel : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr unsigned int rotationCount = 24;

    BuildingVoxel() = default;
    explicit BuildingVoxel(const BuildingBlock* block) : block(block) {}

    // Block id, material code and rotation code. Fails on an unreadable number, a block the
    // catalog does not have or a rotation code past the table; an unknown material code leaves
    // the material null.
    [[nodiscard]] bool load(std::istream& is) override;
    // Class line, block id, material code, rotation code; fails, writing nothing, when the voxel
    // has no block or no material.
    [[nodiscard]] bool save(std::ostream& os) const override;
    // The record save writes, added to lines; false, with nothing added, without block or
    // material.
    [[nodiscard]] bool appendTo(LineWriter& lines) const;

    // Fills matricesRotation; called once before any voxel is rotated.
    static bool init();
    // Index of the table entry equal to m without its translation; rotationCount when none is.
    static unsigned int getRotationCodeFromMatrix(const Matrix4D& m);

    const BuildingBlock* block = nullptr;
    const Material* material = nullptr;
    unsigned int rotationCode = 0;

    static Matrix4D matricesRotation[rotationCount];
};

}  // namespace velmur
