#pragma once

#include <vector>

#include "math/Vector4D.h"

namespace velmur {

class Material;
class Triangle;

// Merges, for drawing, the faces that tile a flat wall of cells into as few rectangles as a
// greedy sweep finds: two triangles that together cover one cell's square on a plane of the
// grid, facing the same way in the same material, are a square; squares side by side on one
// plane, same way, same material, become one rectangle of two triangles (a flat wall of 16 × 16
// cells: one rectangle). Every other face is drawn as it is. Corners count as on the grid within
// 1/4096 of a cell.
class SquareMerger {
public:
    struct Face {
        Vector4D points[3];
        // Of unit length, along the plane's axis.
        Vector4D normal;
        const Material* material = nullptr;
    };

    explicit SquareMerger(float cellSize) : cell(cellSize) {}

    // The rectangles made of the squares among faces into merged; the faces left over into rest,
    // in their order.
    void merge(const std::vector<const Triangle*>& faces, std::vector<Face>& merged,
               std::vector<const Triangle*>& rest) const;

private:
    float cell;
};

}  // namespace velmur
