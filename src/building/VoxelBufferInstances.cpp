// The grids of the building hold BuildingVoxel cells; instantiating them here compiles every
// member once, warnings included.
#include "building/BuildingVoxel.h"
#include "voxel/VoxelBufferDenseObject.h"
#include "voxel/VoxelBufferSparseObject.h"

namespace velmur {

template class VoxelBufferDenseObject<BuildingVoxel>;
template class VoxelBufferSparseObject<BuildingVoxel>;

}  // namespace velmur
