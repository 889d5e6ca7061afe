/*
 * Prints, reads and writes the grid header as whitespace-separated text, and splits signed cell
 * coordinates into cluster and local parts. load parses into locals and commits only after every
 * check passes.
 */
#include "voxel/VoxelBuffer.h"

#include <cmath>
#include <iostream>

namespace velmur {

const char* VoxelBuffer::className = "VoxelBuffer";

void VoxelBuffer::dump() const {
    std::cout << "VoxelBuffer size: " << size << " / lod: " << lod << " / scale: " << scale
              << std::endl;
}

bool VoxelBuffer::load(std::istream& is) {
    int readSize = 0;
    float readScale = 0.0f;
    bool readEmpty = true;
    Vector4D readStart;
    is >> readSize >> readScale >> readEmpty;
    (void)readStart.load(is);
    // One test covers every read, start included, since any failed extraction leaves failbit set.
    if (is.fail()) {
        std::cout << "[ERROR] VoxelBuffer loading failed, header unreadable" << std::endl;
        return false;
    }
    if (readSize < 0 || readSize > maxLoadedSize) {
        std::cout << "[ERROR] VoxelBuffer loading failed, size out of range: " << readSize
                  << std::endl;
        return false;
    }
    // The cell size divides positions: zero or a negative edge would turn them into nonsense.
    if (!(readScale > 0.0f) || !std::isfinite(readScale)) {
        std::cout << "[ERROR] VoxelBuffer loading failed, scale out of range: " << readScale
                  << std::endl;
        return false;
    }
    setSize(readSize);
    scale = readScale;
    empty = readEmpty;
    start = readStart;
    // lod is not part of the record, so a load resets it.
    lod = 0;
    return true;
}

bool VoxelBuffer::save(std::ostream& os) const {
    if (!ISerializable::save(os)) return false;
    os << size << '\n';
    os << scale << '\n';
    os << empty << '\n';
    (void)start.save(os);
    return !os.fail();
}

void VoxelBuffer::setSize(int n) {
    size = n;
    // Writing size directly would leave sizeSquare stale for index arithmetic.
    sizeSquare = n * n;
}

void VoxelBuffer::spreadCluster(long long value, long long& cluster, long long& local,
                                long long clusterSize) {
    cluster = value / clusterSize;
    // Division truncates toward zero: value -1 with clusterSize 16 gives cluster 0, lowered here
    // to -1, so local is -1 + 16 = 15.
    if (value < 0 && value % clusterSize != 0) --cluster;
    local = value - cluster * clusterSize;
}

}  // namespace velmur
