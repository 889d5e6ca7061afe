#pragma once

#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "building/BuildingEdit.h"
#include "building/BuildingPalette.h"
#include "building/BuildingVoxel.h"
#include "building/ClusterBorders.h"
#include "core/ISerializable.h"
#include "geometry/Shape.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "voxel/VoxelBufferSparseObject.h"

namespace velmur {

class BuildingBlock;
class ClusterMeshBuilder;
class Compound3D;
class MaterialBase;
class ShaderProgramBase;
class Shape3D;
class Triangle;

// The building the user edits: a sparse grid of voxels and its drawable form, one compound whose
// components (the avatars) hold the fused block meshes of one cluster each. An edit of one cell
// fuses or unfuses one block's triangles in one avatar; edits of many cells (boxes, pastes) set
// the cells, then make each changed cluster's mesh once from its cells. The object owns
// its grid and voxels; the compound and its avatars belong to whoever holds the compound (the
// world), or are destroyed by releaseAvatars.
class ObjectBuilt : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Half the number of clusters per axis of the grid.
    static constexpr int gridSize = 128;

    using Grid = VoxelBufferSparseObject<BuildingVoxel>;

    explicit ObjectBuilt(int clusterSize);
    ObjectBuilt(const ObjectBuilt&) = delete;
    ObjectBuilt& operator=(const ObjectBuilt&) = delete;
    // Destroys the grid and its voxels, not the compound.
    ~ObjectBuilt() override;

    // The first block: a cube at cell (0, 0, 0) in the material of code 0.
    bool setup();
    void createCubeVoxel();

    // The base corner of the cell owning a surface point with the given axis normal.
    void getVoxelBase(const Vector4D& point, const Vector4D& normal, Vector4D& base) const;
    // Turns a picked triangle (world frame) and the picking ray into the base corner of the picked
    // cell and the outward normal, of length one cell, of the cell face the ray enters.
    [[nodiscard]] bool canChangeVoxel(const Triangle& triangle, const Vector4D& origin,
                                      const Vector4D& direction, Vector4D& base, Vector4D& normal);

    // Adds a block in the cell across the picked face.
    bool addBlock(const BuildingBlock* block, const Matrix4D& rotation, const Triangle& triangle,
                  const Vector4D& origin, const Vector4D& direction, const MaterialBase* material);
    // Removes the block of the picked cell.
    bool removeBlock(const Triangle& triangle, const Vector4D& origin, const Vector4D& direction);
    // False when the cell is taken or outside the grid, or without block or material.
    bool addBlockLocal(const BuildingBlock* block, int i, int j, int k, const Matrix4D& rotation,
                       const MaterialBase* material);
    // False when the cell is empty or outside the grid.
    bool removeBlockLocal(int i, int j, int k);
    // The voxel of a cell, or null (also outside the grid, without message).
    const BuildingVoxel* getVoxel(int i, int j, int k);
    // The number of blocks, kept up to date by every edit and load rather than counted.
    long long getBlockCount() const { return blockCount; }
    // The cell of a base corner; a corner beyond any int cell maps to a cell outside the grid.
    void getCell(const Vector4D& base, int cell[3]) const;

    Shape3D* getAvatar(long long clusterIndex);
    Shape3D* getCreateAvatar(long long clusterIndex);
    // Takes the cluster's avatar out of the compound and destroys it; false when there is none.
    bool removeAvatar(long long clusterIndex);
    // Puts a voxel of that block, rotation and material in the cell, or empties the cell when
    // block is null, without touching any mesh (the caller restores the meshes itself).
    void setVoxelOnly(int i, int j, int k, const BuildingBlock* block, unsigned int rotationCode,
                      const Material* material);
    // Whether a cluster has its cell store: none, one without cells (as a save may hold) or one
    // with cells. Saved as it is, so an undo puts it back as it was.
    enum class ClusterStore { none, withoutCells, withCells };
    ClusterStore getClusterStore(long long clusterIndex) const;
    // Makes the mesh of a cluster again from its cells, after setVoxelOnly changed many of them;
    // a cluster without avatar gets one when it holds blocks. The mesh it had, or null.
    std::unique_ptr<Shape> rebuildClusterMesh(long long clusterIndex);
    // Whether the cluster's mesh is the one rebuildClusterMesh makes from its cells as they are
    // (no edit fused into it since): then the cells alone say what the mesh is.
    bool isMeshFromCells(long long clusterIndex) const {
        return meshesFromCells.count(clusterIndex) != 0;
    }
    // Clusters about to be made again from their cells, in that order (rebuildClusterMesh each):
    // meanwhile the faces they hide are dropped once their neighbours among them are made, so
    // that a whole building never holds all its hidden faces at once. Ended by endRebuilds.
    void beginRebuilds(const std::vector<long long>& clusters);
    void endRebuilds();
    // Whether the cluster's mesh holds only the faces it draws: its faces hidden against the
    // neighbours' were dropped, and are made again from its cells when the mesh is edited,
    // matched again or saved as text.
    bool dropsHiddenFaces(long long clusterIndex) const {
        return hiddenDropped.count(clusterIndex) != 0;
    }
    // Brings an emptied cluster back to a store it had: none or without cells.
    void restoreClusterStore(long long clusterIndex, ClusterStore store);
    // Destroys the compound and with it every avatar.
    void releaseAvatars();
    // changeMatrixObject (when the building moved or gained avatars), make, updateLimits,
    // updateBoundaries of the compound; only the avatars changed since the last refresh are made
    // again and have their limits recomputed.
    bool refreshCompound();
    // refreshCompound after a load; a failure is logged.
    bool refreshLoaded();
    // The same without make, which needs a GL context.
    void refreshWithoutUpload();
    // Declares that the mesh of an avatar changed other than through this object's edits.
    void avatarChanged(long long clusterIndex);

    [[nodiscard]] bool saveShapes(std::ostream& os) const;
    // Replaces the avatars by those of the stream; on failure the avatars are left as they were.
    [[nodiscard]] bool loadShapes(std::istream& is);
    // Class line, avatars, grid, then the palette when it is not the start's; false when any
    // part could not be written.
    [[nodiscard]] bool save(std::ostream& os) const override;
    // Reads avatars and grid (the class line is the caller's) and swaps them in only when the
    // whole record is sound: a failed load leaves the building as it was.
    [[nodiscard]] bool load(std::istream& is) override;
    // load without the GL upload of the avatars (make), for use without a GL context.
    [[nodiscard]] bool loadData(std::istream& is);
    // Takes grid's clusters and parameters (grid gets the building's), blocks being the number
    // of blocks they hold, records the compact record of every cluster with cells, and colours
    // as the palette; then makes every cluster's mesh from the records, without upload. The
    // records are all the meshes read: the clusters' cells may be left to be made later.
    void replaceGrid(Grid& grid, const BuildingPalette& colours, long long blocks,
                     std::unordered_map<long long, std::string> records);

    // The compact record of a cluster's cells (see CompactBuilding), kept until they change;
    // false when the cluster has no cells or a cell has no block or material.
    [[nodiscard]] bool compactCells(long long clusterIndex, const std::string*& record) const;
    // The compact record of a cluster's cells when one is kept; null otherwise.
    const std::string* keptCompactCells(long long clusterIndex) const;

    // The colour of each code, saved with the building when it differs from the start.
    const BuildingPalette& getPalette() const { return palette; }
    // False when nothing changed (see BuildingPalette::set).
    bool setPaletteColour(unsigned int code, const Vector4D& colour);
    // Counts the palette's changes, loads included: a drawing compares it with what it showed.
    unsigned long long getPaletteRevision() const { return paletteRevision; }

    // Matrix placing a block's unit shape in cell (i, j, k) with the given rotation.
    Matrix4D getPlacement(const Matrix4D& rotation, int i, int j, int k) const;
    float getScale() const { return voxels.scale; }

    // Told of each edit before it is made; not owned, null: nobody.
    IBuildingEditListener* editListener = nullptr;
    ShaderProgramBase* shaderProgram = nullptr;
    Compound3D* compound = nullptr;
    // Both change only through this object's edits (or avatarChanged for a mesh changed
    // elsewhere): the drawing and the saves keep what they made of the parts that did not change.
    std::map<long long, Shape3D*> avatars;
    Grid voxels;
    bool avatarCacheValid = false;
    long long avatarCacheKey = 0;
    Shape3D* avatarCache = nullptr;
    // The probe: a cube of the cell size standing on the cell being examined; only the rays that
    // graze an edge of the cell, or start close to it, still go through it.
    Shape cubeVoxel;
    Vector4D cubeVoxelPosition{0.0f, 0.0f, 0.0f, 1.0f};

private:
    // The outward normal, of length one cell, of the face of the cell at base through which the
    // ray (building frame) enters, found from the ray alone; false when the ray passes too close
    // to an edge or starts too close to the cell for that to be certain.
    bool getEntryFace(const Vector4D& base, const Vector4D& origin, const Vector4D& direction,
                      Vector4D& normal) const;
    // The same through the probe cube.
    bool probeEntryFace(const Vector4D& base, const Vector4D& origin, const Vector4D& direction,
                        Vector4D& normal);
    // Registers a new avatar with the compound and the bookkeeping of changes.
    void adoptAvatar(long long clusterIndex, Shape3D* avatar);
    // Limits of the avatars changed since the last refresh, then of the compound.
    void refreshLimits();
    // Every avatar's placement from the compound's, when that or the set of avatars changed.
    void placeAvatars();
    // Reads the wall faces that may have changed and matches them, with the neighbours' across
    // the walls that changed; every avatar matched is to be made again.
    void matchBorders();
    // The avatars across the given walls of a cluster are to be matched again.
    void rematchNeighbours(long long clusterIndex, unsigned walls);
    // The bookkeeping of a changed mesh; its wall faces are read again when wallsTouched. With
    // the changes of a fuse, the avatar's pick grid follows them (and they are consumed).
    void meshChanged(long long clusterIndex, bool wallsTouched,
                     Shape::FaceChanges* changes = nullptr);
    // Makes every cluster's mesh from its cells' kept compact records, in a building without
    // meshes, with only the faces it draws: the faces that meet a face across a wall are never
    // made.
    void makeDrawnMeshes();
    // Drops the faces of a mesh made from its cells that its neighbours hide, once matched.
    void dropHiddenFaces(long long clusterIndex);
    // Makes a mesh whose hidden faces were dropped whole again from the cells.
    void restoreHiddenFaces(long long clusterIndex);
    // Matches the borders read so far, during a run of rebuilds.
    void settleRebuilds();
    // Whether a cell lies against a wall of its cluster, where its block's faces may lie on it.
    bool againstClusterWall(int i, int j, int k) const;

    // Avatars whose mesh changed since they were last made, and since their limits were last
    // computed.
    std::set<long long> unmadeAvatars;
    std::set<long long> unboundedAvatars;
    // The faces on the clusters' walls, which are not drawn where they meet across a wall; the
    // avatars whose wall faces may have changed since they were read, and those whose wall faces
    // are to be matched again with their neighbours'.
    ClusterBorders borders{voxels};
    std::set<long long> unreadBorders;
    std::set<long long> unmatchedBorders;
    // The saved text of each avatar's mesh, kept until the mesh changes: a save formats only the
    // meshes changed since the last one.
    using SavedTexts = std::unordered_map<long long, std::string>;
    mutable SavedTexts savedMeshes;
    // The same for the cells of each cluster of the grid, as text and in the compact form.
    mutable Grid::ClusterTexts savedClusters;
    mutable std::unordered_map<long long, std::string> compactClusters;
    // Forgets what was kept of a cluster's cells; called before they change.
    void cellsChanged(long long clusterIndex);
    // The clusters whose mesh rebuildClusterMesh made from their cells as they are now.
    std::unordered_set<long long> meshesFromCells;
    // Most faces of a large building lie on the walls between clusters, hidden by the face
    // across: a mesh made from cells keeps only the faces it draws, the rest being made again
    // exactly from the cells when needed. The clusters whose meshes dropped them; those made
    // from cells since the last match, whose hidden faces are yet to drop; during a run of
    // rebuilds, the clusters still to make.
    std::unordered_set<long long> hiddenDropped;
    std::unordered_set<long long> toDropHidden;
    std::unordered_set<long long> rebuildsPending;
    size_t rebuildsSinceSettle = 0;
    // The compound and its placement when the avatars were last placed.
    const Compound3D* placedCompound = nullptr;
    Matrix4D placedAt;
    bool placementStale = true;
    // Whether the avatars moved since the compound's limits were last combined.
    bool limitsStale = true;

    // Reads the avatar section into meshes (owned by the caller), and the saved text of each
    // mesh into texts when given; on failure meshes is empty.
    bool readShapes(std::istream& is, std::map<long long, Shape3D*>& meshes,
                    SavedTexts* texts = nullptr) const;
    // The mesh a save writes for an avatar: its own, or made whole into whole.
    const Shape& savedMesh(long long clusterIndex, const Shape3D& avatar,
                           std::unique_ptr<Shape>& whole) const;
    // Replaces the avatars by meshes (taken over) and refreshes the compound, without upload.
    void installShapes(std::map<long long, Shape3D*>& meshes);
    bool isInGrid(long long i, long long j, long long k) const;
    // The block shape as placed in a cell, owned by the caller; null without a shape.
    Shape* createPlacedShape(const BuildingBlock* block, const Matrix4D& rotation,
                             const Material* material, int i, int j, int k) const;
    // Gives the faces that the removal of a block uncovered the material of their own block.
    void restoreUncoveredFaces(Shape& mesh, const Shape& removed);

    long long blockCount = 0;
    // Makes meshes and wall keys from the cells; a text save makes whole again the meshes that
    // dropped hidden faces.
    ClusterMeshBuilder& cellMeshes() const;
    // Made at first use.
    mutable std::unique_ptr<ClusterMeshBuilder> meshBuilder;
    BuildingPalette palette;
    unsigned long long paletteRevision = 0;
};

}  // namespace velmur
