#pragma once

#include <istream>
#include <ostream>

#include "core/ISerializable.h"
#include "math/Vector4D.h"

namespace velmur {

// Parameters shared by every voxel grid (edge length, cell scale, origin, empty flag) and their
// text form. The cells themselves belong to the dense and sparse buffers derived from it.
class VoxelBuffer : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Largest edge length a loaded record may declare: keeps size² and the cluster index
    // arithmetic far from overflow whatever a hand-edited file says.
    static constexpr int maxLoadedSize = 1024;

    VoxelBuffer() = default;
    ~VoxelBuffer() override = default;

    void dump() const override;
    // Reads size, scale, empty flag and start (the class line is the caller's). Nothing is
    // changed when the header is unreadable or out of range.
    [[nodiscard]] bool load(std::istream& is) override;
    // Class line, size, scale, empty flag, start.
    [[nodiscard]] bool save(std::ostream& os) const override;
    virtual void rasterize() const = 0;
    virtual void fill() = 0;

    void setSize(int n);
    void setStart(const Vector4D& position) { start = position; }
    const Vector4D& getStart() const { return start; }

    // Floor division of value by clusterSize: local always lies in [0, clusterSize).
    static void spreadCluster(long long value, long long& cluster, long long& local,
                              long long clusterSize);

    int size = 16;
    int sizeSquare = 256;
    float scale = 1.0f;
    int lod = 0;
    bool empty = true;
    Vector4D start;
};

}  // namespace velmur
