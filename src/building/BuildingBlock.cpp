/*
 * Owns one block's shape and hands out caller-owned copies of it, plus voxels that point back at
 * this block.
 */
#include "building/BuildingBlock.h"

#include "building/BuildingVoxel.h"
#include "geometry/Shape.h"

namespace velmur {

const char* BuildingBlock::className = "BuildingBlock";

BuildingBlock::~BuildingBlock() { releaseShape(); }

Shape* BuildingBlock::createShape() const { return shape ? new Shape(*shape) : nullptr; }

BuildingVoxel* BuildingBlock::createVoxel() const { return new BuildingVoxel(this); }

void BuildingBlock::releaseShape() {
    delete shape;
    // Nulling the pointer lets releaseShape run again, as the destructor does, without deleting
    // twice.
    shape = nullptr;
}

}  // namespace velmur
