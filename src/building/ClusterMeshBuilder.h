#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "building/ClusterBorders.h"
#include "building/ObjectBuilt.h"

namespace velmur {

class BuildingBlock;
class Material;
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
    // same rules find them. hasFaces tells whether the whole mesh has any face.
    std::unique_ptr<Shape> buildDrawn(long long clusterIndex, bool& hasFaces);
    // The wall and key (see ClusterBorders) of every face of the whole mesh on the walls.
    void wallKeys(long long clusterIndex, std::vector<ClusterBorders::WallKey>& keys);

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
        // The sides that have faces, one bit each; whether faces lie inside the cell.
        unsigned sides = 0;
        bool inside = false;
    };

    const Template& templateOf(const BuildingBlock* block, unsigned int rotation);
    // Cells of one kind, in storage order; an empty run has no template.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t length = 0;
        const Template* kind = nullptr;
        const Material* material = nullptr;
    };
    // The runs of a cluster's cells, from its kept compact record when there is one (which
    // needs no cell), else from its cells.
    void readRuns(long long clusterIndex, const VoxelBufferDenseObject<BuildingVoxel>& cells,
                  std::vector<Run>& runs);
    // Reads the cluster's cells into cellTemplates and cellMaterials, and when across is set,
    // the templates of the cells one step beyond its walls; false when it holds no cell.
    bool gather(long long clusterIndex, bool across);
    // build, or buildDrawn when drawn is set.
    std::unique_ptr<Shape> make(long long clusterIndex, bool drawn, bool& hasFaces);

    const ObjectBuilt& building;
    std::vector<std::unique_ptr<Template>> templates;
    std::vector<std::vector<int>> patterns;
    // The cells of the cluster being built and a layer of cells around it, (n + 2)³ in all, x
    // fastest; null where empty or not looked at.
    std::vector<const Template*> cellTemplates;
    int n = 0;
    long long cluster[3] = {0, 0, 0};
    // The material of each of the cluster's cells.
    std::vector<const Material*> cellMaterials;
    std::vector<Run> runs;
};

}  // namespace velmur
