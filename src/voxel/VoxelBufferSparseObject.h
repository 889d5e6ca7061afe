#pragma once

#include <iostream>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/LineWriter.h"
#include "core/TextOutput.h"
#include "voxel/VoxelBufferDenseObject.h"

namespace velmur {

// A large grid made of dense clusters of clusterSize³ cells that exist only where something was
// stored, keyed by cluster index. Cluster coordinates lie in [-size, size) on each axis. The last
// successful lookup is cached, so runs of accesses in one cluster do not search the map.
template <class T>
class VoxelBufferSparseObject : public VoxelBuffer {
public:
    // Largest cluster edge a loaded record may declare.
    static constexpr int maxLoadedClusterSize = VoxelBufferDenseObject<T>::maxLoadedCellsSize;

    VoxelBufferSparseObject() = default;
    VoxelBufferSparseObject(const VoxelBufferSparseObject&) = delete;
    VoxelBufferSparseObject& operator=(const VoxelBufferSparseObject&) = delete;
    ~VoxelBufferSparseObject() override { releaseClusters(); }

    void dump() const override;
    // Replaces every cluster. A failure keeps the clusters read completely before it.
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    // The text of each cluster by index, kept from save to save by the caller, who forgets the
    // text of a cluster whenever its cells change.
    using ClusterTexts = std::unordered_map<long long, std::string>;
    // As save, taking the text of each cluster from kept, or keeping it there when missing.
    [[nodiscard]] bool save(std::ostream& os, ClusterTexts& kept) const;
    // Keeps in kept the text a save writes for each cluster; false if a cluster cannot be saved.
    [[nodiscard]] bool keepTexts(ClusterTexts& kept) const;
    void rasterize() const override {}
    void fill() override {}

    // The cluster under index, or null; a hit becomes the cached entry.
    virtual VoxelBufferDenseObject<T>* getDenseBuffer(long long index);
    // The voxel in cell (i, j, k) or null; clusterIndex receives the cell's cluster index (0 when
    // the cell is out of range). Never creates a cluster.
    virtual T* getDensity(long long i, long long j, long long k, long long& clusterIndex);
    // Stores voxel (or null) in cell (i, j, k), creating its cluster when needed. The voxel the
    // cell held before is the caller's to dispose of.
    virtual void setDensity(T* voxel, long long i, long long j, long long k,
                            long long& clusterIndex);

    // The cluster index of cluster coordinates, which must lie in [-size, size).
    long long getClusterIndex(long long ci, long long cj, long long ck) const;
    // The cluster coordinates of a cluster index (the inverse of getClusterIndex).
    void getCluster(long long index, long long cluster[3]) const;
    // Destroys every cluster and empties the cache.
    void releaseClusters();

    long long clusterSize = 16;
    long long clusterSizeSquare = 256;
    std::map<long long, VoxelBufferDenseObject<T>*> denseBuffers;
    long long lastClusterIndex = -1;
    VoxelBufferDenseObject<T>* lastDenseBuffer = nullptr;

private:
    // Splits a cell into cluster index and local coordinates; false (with the range message)
    // when its cluster lies outside the grid.
    bool locate(long long i, long long j, long long k, long long& index, long long local[3]) const;
    bool saveClusters(std::ostream& os, ClusterTexts* kept) const;
    static bool textOf(const VoxelBufferDenseObject<T>& cluster, std::string& text);
    long long getClusterCount() const { return 8LL * size * size * size; }
};

template <class T>
void VoxelBufferSparseObject<T>::dump() const {
    VoxelBuffer::dump();
    const long long slab = 4LL * sizeSquare;
    for (const auto& [index, cluster] : denseBuffers) {
        const long long q = slab != 0 ? index / slab : 0;
        std::cout << "i: " << q << " i: " << q - size;
        cluster->dump();
    }
}

template <class T>
bool VoxelBufferSparseObject<T>::load(std::istream& is) {
    if (!VoxelBuffer::load(is)) return false;
    releaseClusters();
    int readClusterSize = 0;
    if (!(is >> readClusterSize)) {
        std::cout << "[ERROR] sparse VoxelBuffer loading failed, cluster size unreadable"
                  << std::endl;
        return false;
    }
    if (readClusterSize < 1 || readClusterSize > maxLoadedClusterSize) {
        std::cout << "[ERROR] sparse VoxelBuffer loading failed, cluster size out of range: "
                  << readClusterSize << std::endl;
        return false;
    }
    clusterSize = readClusterSize;
    clusterSizeSquare = clusterSize * clusterSize;

    int count = 0;
    if (!(is >> count)) {
        std::cout << "[ERROR] sparse VoxelBuffer loading failed, cluster count unreadable"
                  << std::endl;
        return false;
    }
    for (int n = 0; n < count; ++n) {
        long long index = 0;
        std::string word;
        if (!(is >> index >> word)) {
            std::cout << "[ERROR] sparse VoxelBuffer loading failed, stream ended at cluster: " << n
                      << std::endl;
            return false;
        }
        if (word != VoxelBuffer::getClassName()) {
            std::cout << "[ERROR] loading of dense buffer in sparse buffer is wrong class"
                      << std::endl;
            std::cout << "[Information] expected class name: " << VoxelBuffer::getClassName()
                      << std::endl;
            std::cout << "[Information] actual class name: " << word << std::endl;
            return false;
        }
        // No cell maps to such a key; it could only come from a damaged file.
        if (index < 0 || index >= getClusterCount()) {
            std::cout << "[ERROR] sparse VoxelBuffer loading failed, cluster index out of range: "
                      << index << std::endl;
            return false;
        }
        auto* cluster = new VoxelBufferDenseObject<T>();
        // A cluster that failed, or whose edge is not the cluster size, would be addressed out
        // of its bounds by later lookups: it is not kept and the load stops.
        if (!cluster->load(is)) {
            delete cluster;
            return false;
        }
        if (cluster->size != clusterSize) {
            std::cout << "[ERROR] sparse VoxelBuffer loading failed, cluster size is not "
                         "consistent: "
                      << cluster->size << std::endl;
            delete cluster;
            return false;
        }
        auto [entry, inserted] = denseBuffers.emplace(index, cluster);
        if (!inserted) {
            delete entry->second;
            entry->second = cluster;
        }
    }
    return true;
}

template <class T>
bool VoxelBufferSparseObject<T>::save(std::ostream& os) const {
    return saveClusters(os, nullptr);
}

template <class T>
bool VoxelBufferSparseObject<T>::save(std::ostream& os, ClusterTexts& kept) const {
    // The kept texts are those of a stream with the default format.
    return saveClusters(os, LineWriter::formatsLike(os) ? &kept : nullptr);
}

template <class T>
bool VoxelBufferSparseObject<T>::saveClusters(std::ostream& os, ClusterTexts* kept) const {
    if (!VoxelBuffer::save(os)) return false;
    os << clusterSize << '\n';
    os << static_cast<unsigned long long>(denseBuffers.size()) << '\n';
    for (const auto& [index, cluster] : denseBuffers) {
        os << index << '\n';
        if (kept == nullptr) {
            if (!cluster->save(os)) return false;
            continue;
        }
        auto text = kept->find(index);
        if (text == kept->end()) {
            std::string cells;
            if (!textOf(*cluster, cells)) return false;
            text = kept->emplace(index, std::move(cells)).first;
        }
        os.write(text->second.data(), static_cast<std::streamsize>(text->second.size()));
    }
    return !os.fail();
}

template <class T>
bool VoxelBufferSparseObject<T>::keepTexts(ClusterTexts& kept) const {
    for (const auto& [index, cluster] : denseBuffers)
        if (!textOf(*cluster, kept[index])) return false;
    return true;
}

template <class T>
bool VoxelBufferSparseObject<T>::textOf(const VoxelBufferDenseObject<T>& cluster,
                                        std::string& text) {
    cluster.makeCells();
    // At least "No" for each cell.
    TextOutput cells(3 * cluster.data.size() + 64);
    if (!cluster.save(cells)) return false;
    text = cells.take();
    return true;
}

template <class T>
VoxelBufferDenseObject<T>* VoxelBufferSparseObject<T>::getDenseBuffer(long long index) {
    if (lastDenseBuffer && index == lastClusterIndex) return lastDenseBuffer;
    auto found = denseBuffers.find(index);
    if (found == denseBuffers.end()) return nullptr;
    lastClusterIndex = index;
    lastDenseBuffer = found->second;
    return lastDenseBuffer;
}

template <class T>
T* VoxelBufferSparseObject<T>::getDensity(long long i, long long j, long long k,
                                          long long& clusterIndex) {
    long long local[3];
    if (!locate(i, j, k, clusterIndex, local)) return nullptr;
    VoxelBufferDenseObject<T>* cluster = getDenseBuffer(clusterIndex);
    if (!cluster) return nullptr;
    return cluster->getDensityLocal(static_cast<int>(local[0]), static_cast<int>(local[1]),
                                    static_cast<int>(local[2]));
}

template <class T>
void VoxelBufferSparseObject<T>::setDensity(T* voxel, long long i, long long j, long long k,
                                            long long& clusterIndex) {
    long long local[3];
    if (!locate(i, j, k, clusterIndex, local)) return;
    VoxelBufferDenseObject<T>* cluster = getDenseBuffer(clusterIndex);
    if (!cluster) {
        cluster = new VoxelBufferDenseObject<T>();
        cluster->setSize(static_cast<int>(clusterSize));
        denseBuffers.emplace(clusterIndex, cluster);
        lastClusterIndex = clusterIndex;
        lastDenseBuffer = cluster;
    }
    // A cluster loaded without cells gets them on its first store.
    if (cluster->empty) cluster->fill();
    cluster->setDensityLocal(voxel, static_cast<int>(local[0]), static_cast<int>(local[1]),
                             static_cast<int>(local[2]));
}

template <class T>
void VoxelBufferSparseObject<T>::getCluster(long long index, long long cluster[3]) const {
    const long long s = size;
    const long long slab = 4 * s * s;
    const long long q = slab != 0 ? index / slab : 0;
    const long long r = index - q * slab;
    cluster[0] = q - s;
    cluster[1] = s != 0 ? r / (2 * s) - s : 0;
    cluster[2] = s != 0 ? r - (r / (2 * s)) * 2 * s - s : 0;
}

template <class T>
long long VoxelBufferSparseObject<T>::getClusterIndex(long long ci, long long cj,
                                                      long long ck) const {
    const long long s = size;
    return (ck + s) + 2 * s * (cj + s) + 4 * s * s * (ci + s);
}

template <class T>
void VoxelBufferSparseObject<T>::releaseClusters() {
    for (auto& [index, cluster] : denseBuffers) delete cluster;
    denseBuffers.clear();
    lastClusterIndex = -1;
    lastDenseBuffer = nullptr;
}

template <class T>
bool VoxelBufferSparseObject<T>::locate(long long i, long long j, long long k, long long& index,
                                        long long local[3]) const {
    const long long cells[3] = {i, j, k};
    long long cluster[3];
    static const char* const axes[3] = {"i", "j", "k"};
    for (int axis = 0; axis < 3; ++axis) {
        spreadCluster(cells[axis], cluster[axis], local[axis], clusterSize);
        if (cluster[axis] < -size || cluster[axis] >= size) {
            std::cout << "[Error voxel sparse exceeded from " << axes[axis] << "]" << std::endl;
            index = 0;
            return false;
        }
    }
    index = getClusterIndex(cluster[0], cluster[1], cluster[2]);
    return true;
}

}  // namespace velmur
