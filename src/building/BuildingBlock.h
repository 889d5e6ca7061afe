#pragma once

#include <string>
#include <utility>

#include "core/Object.h"

namespace velmur {

class BuildingVoxel;
class Shape;

// One catalog entry: a shape inside the unit cell [0, 1]³ and its id in the catalog.
class BuildingBlock : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Takes ownership of shape.
    explicit BuildingBlock(Shape* shape, std::string name = "")
        : shape(shape), name(std::move(name)) {}
    BuildingBlock(const BuildingBlock&) = delete;
    BuildingBlock& operator=(const BuildingBlock&) = delete;
    ~BuildingBlock() override;

    // A copy of the shape owned by the caller, or null when there is no shape.
    Shape* createShape() const;
    // A voxel of this block with no material and rotation code 0, owned by the caller.
    BuildingVoxel* createVoxel() const;
    void releaseShape();

    Shape* shape = nullptr;
    unsigned int id = 0;
    // What the user calls it ("cube", "wedge"); empty when it has no name.
    std::string name;
};

}  // namespace velmur
