#pragma once

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/LineWriter.h"
#include "voxel/VoxelBuffer.h"

namespace velmur {

// Whether a voxel type can add its saved record to a LineWriter (bool appendTo(LineWriter&)).
template <class T, class = void>
struct AppendsLines : std::false_type {};
template <class T>
struct AppendsLines<
    T, std::void_t<decltype(std::declval<const T&>().appendTo(std::declval<LineWriter&>()))>>
    : std::true_type {};

// A cube of size³ cells, each null or a voxel the buffer owns. Cell (i, j, k) lives at
// i + j·size + k·size². Storage exists only once the buffer is filled or loaded.
template <class T>
class VoxelBufferDenseObject : public VoxelBuffer {
public:
    // Largest edge length whose cells a loaded record may ask for (2M cells, 16 MB).
    static constexpr int maxLoadedCellsSize = 128;
    // Size of the writes a save gathers cells into.
    static constexpr size_t writeChunk = 1 << 16;

    VoxelBufferDenseObject() = default;
    VoxelBufferDenseObject(const VoxelBufferDenseObject&) = delete;
    VoxelBufferDenseObject& operator=(const VoxelBufferDenseObject&) = delete;
    ~VoxelBufferDenseObject() override { releaseData(); }

    void dump() const override;
    // Replaces every cell. A failure keeps the cells read so far; the rest stay null.
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    void rasterize() const override {}
    // Makes storage if there is none, then nulls every cell without destroying its voxel.
    void fill() override;

    // No bounds check: the caller passes coordinates in [0, size).
    virtual T* getDensityLocal(int i, int j, int k) const;
    virtual T* getDensityLocal(int i, int j, int k);
    // Neither tests for storage nor destroys the voxel the cell held: that is the caller's.
    virtual void setDensityLocal(T* voxel, int i, int j, int k);
    virtual void setDensityLocal(T* voxel, const Vector4D& position);
    // The cell holding a position in cell units of scale (truncated, start not subtracted).
    virtual T* getDensityLocal(const Vector4D& position);
    virtual T* getDensityLocal(const Vector4D& position) const;
    // Bounds-tested: null outside the cube, for neighbours that may fall beyond it.
    virtual T* getDensityNeighborLocal(int i, int j, int k) const;

    // Destroys every voxel and the storage.
    void releaseData();

    // Makes a buffer of cells that are made only when first asked for: maker fills in the
    // storage it is given. Until then the buffer holds cells (it is not empty) but no storage:
    // a building opened from a file of millions of blocks need not make them all.
    using CellMaker = std::function<void(std::vector<T*>& data)>;
    void makeCellsLater(CellMaker maker);
    // Makes the cells now if they were left for later; every access to the cells does it first,
    // and so must code that reads data directly.
    void makeCells() const;
    bool cellsMade() const { return !maker; }

    // The cells; see makeCells.
    mutable std::vector<T*> data;

private:
    mutable CellMaker maker;
    int cellIndex(int i, int j, int k) const { return i + j * size + k * sizeSquare; }
    int positionIndex(const Vector4D& p) const {
        return cellIndex(static_cast<int>(p.x / scale), static_cast<int>(p.y / scale),
                         static_cast<int>(p.z / scale));
    }
};

template <class T>
void VoxelBufferDenseObject<T>::dump() const {
    VoxelBuffer::dump();
    makeCells();
    if (empty) {
        std::cout << "no Data" << std::endl;
        return;
    }
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            for (int k = 0; k < size; ++k) {
                if (const T* voxel = data[cellIndex(i, j, k)])
                    voxel->dump();
                else
                    std::cout << "0 ";
            }
            std::cout << std::endl;
        }
        std::cout << std::endl;
    }
}

template <class T>
bool VoxelBufferDenseObject<T>::load(std::istream& is) {
    if (!VoxelBuffer::load(is)) return false;
    const bool flagEmpty = empty;
    releaseData();
    // A record that says "not empty" with no cells still gets no storage: empty stays true.
    if (flagEmpty || size == 0) return true;
    if (size > maxLoadedCellsSize) {
        std::cout << "[ERROR] VoxelBuffer loading failed, too many cells for size: " << size
                  << std::endl;
        return false;
    }
    fill();
    std::string word;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            for (int k = 0; k < size; ++k) {
                if (!(is >> word)) {
                    std::cout << "[ERROR] VoxelBuffer loading failed, stream ended at cell: " << i
                              << " " << j << " " << k << std::endl;
                    return false;
                }
                if (word == "No") continue;
                if (word != T::getClassName()) {
                    std::cout << "[ERROR] class for Voxel loading is not consistent! " << word
                              << std::endl;
                    return false;
                }
                T* voxel = new T();
                // A voxel that cannot be read is not kept: it would point to nothing.
                if (!voxel->load(is)) {
                    delete voxel;
                    return false;
                }
                data[cellIndex(i, j, k)] = voxel;
            }
        }
    }
    return true;
}

template <class T>
bool VoxelBufferDenseObject<T>::save(std::ostream& os) const {
    makeCells();
    if (!VoxelBuffer::save(os)) return false;
    if (empty) return true;
    // Cells are gathered into large writes; a voxel that cannot add its record to them writes
    // itself, after what was gathered.
    bool appends = false;
    if constexpr (AppendsLines<T>::value) appends = LineWriter::formatsLike(os);
    LineWriter cells;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            for (int k = 0; k < size; ++k) {
                const T* voxel = data[cellIndex(i, j, k)];
                if (!voxel) {
                    cells.line("No", 2);
                    continue;
                }
                if constexpr (AppendsLines<T>::value) {
                    if (appends) {
                        if (!voxel->appendTo(cells)) return false;
                        if (cells.size() >= writeChunk && !cells.writeTo(os)) return false;
                        continue;
                    }
                }
                if (!cells.empty() && !cells.writeTo(os)) return false;
                if (!voxel->save(os)) return false;
            }
        }
    }
    return cells.writeTo(os);
}

template <class T>
void VoxelBufferDenseObject<T>::makeCellsLater(CellMaker cells) {
    releaseData();
    if (size == 0) return;
    maker = std::move(cells);
    empty = false;
}

template <class T>
void VoxelBufferDenseObject<T>::makeCells() const {
    if (!maker) return;
    CellMaker cells = std::move(maker);
    maker = nullptr;
    data.assign(static_cast<size_t>(size) * size * size, nullptr);
    cells(data);
}

template <class T>
void VoxelBufferDenseObject<T>::fill() {
    // Cells left for later are not made: every cell is to be null.
    maker = nullptr;
    if (!empty && data.empty()) empty = true;
    if (empty && size > 0) {
        data.assign(static_cast<size_t>(size) * size * size, nullptr);
        empty = false;
    }
    std::fill(data.begin(), data.end(), nullptr);
}

template <class T>
T* VoxelBufferDenseObject<T>::getDensityLocal(int i, int j, int k) const {
    makeCells();
    return empty ? nullptr : data[cellIndex(i, j, k)];
}

template <class T>
T* VoxelBufferDenseObject<T>::getDensityLocal(int i, int j, int k) {
    makeCells();
    return empty ? nullptr : data[cellIndex(i, j, k)];
}

template <class T>
void VoxelBufferDenseObject<T>::setDensityLocal(T* voxel, int i, int j, int k) {
    makeCells();
    data[cellIndex(i, j, k)] = voxel;
}

template <class T>
void VoxelBufferDenseObject<T>::setDensityLocal(T* voxel, const Vector4D& position) {
    makeCells();
    data[positionIndex(position)] = voxel;
}

template <class T>
T* VoxelBufferDenseObject<T>::getDensityLocal(const Vector4D& position) {
    makeCells();
    return empty ? nullptr : data[positionIndex(position)];
}

template <class T>
T* VoxelBufferDenseObject<T>::getDensityLocal(const Vector4D& position) const {
    makeCells();
    return empty ? nullptr : data[positionIndex(position)];
}

template <class T>
T* VoxelBufferDenseObject<T>::getDensityNeighborLocal(int i, int j, int k) const {
    makeCells();
    if (empty || i < 0 || j < 0 || k < 0 || i >= size || j >= size || k >= size) return nullptr;
    return data[cellIndex(i, j, k)];
}

template <class T>
void VoxelBufferDenseObject<T>::releaseData() {
    maker = nullptr;
    for (T* voxel : data) delete voxel;
    std::vector<T*>().swap(data);
    empty = true;
}

}  // namespace velmur
