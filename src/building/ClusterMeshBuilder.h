#pragma once

#include <array>
#include <memory>
#include <vector>

#include "building/ClusterBorders.h"
#include "building/ObjectBuilt.h"

namespace velmur {

class BuildingBlock;
class Shape;
class Triangle;

// Builds the mesh of one cluster from its cells at once, for edits that change many cells: the
// faces of every block, less those that meet a face of a neighbour in the same cluster, which is
// the set of faces fusing the blocks one by one leaves. Faces are listed cell by cell (x fastest,
// then y, then z), each block's in the order of its shape. Two neighbours whose touching sides
// carry the same faces cancel them without comparing any; other touching sides are compared face
// by face; faces inside a cell or on the cluster's walls are kept as they are (or, for the drawn
// mesh, meet the neighbouring clusters' cells by the same rules).
class ClusterMeshBuilder {
public:
    explicit ClusterMeshBuilder(const ObjectBuilt& building) : building(building) {}

    // The cluster's mesh; empty when the cluster holds no block.
    std::unique_ptr<Shape> build(long long clusterIndex);
    // The same without the faces that meet a face of a block across the cluster's walls, as the
    // same rules find them; keys gets the wall and key (see ClusterBorders) of every face of the
    // whole mesh on the walls, those left out included.
    std::unique_ptr<Shape> buildDrawn(long long clusterIndex,
                                      std::vector<ClusterBorders::WallKey>& keys);

private:
    // A block's faces in one orientation, placed in the cell at the origin, sorted by side.
    struct Template {
        const BuildingBlock* block = nullptr;
        std::vector<std::unique_ptr<Triangle>> faces;
        // The side each face lies on (0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z), or 6: inside the cell.
        std::vector<int> side;
        // The faces of each side, as positions in faces.
        std::array<std::vector<int>, 6> sideFaces;
        // Equal ids: the same faces on that side, once moved onto the other side's plane; 0 none.
        std::array<int, 6> pattern{};
    };

    const Template& templateOf(const BuildingBlock* block, unsigned int rotation);
    // build, or buildDrawn when keys is given.
    std::unique_ptr<Shape> make(long long clusterIndex, std::vector<ClusterBorders::WallKey>* keys);

    const ObjectBuilt& building;
    std::vector<std::unique_ptr<Template>> templates;
    std::vector<std::vector<int>> patterns;
};

}  // namespace velmur
