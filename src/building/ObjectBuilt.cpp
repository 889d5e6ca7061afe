#include "building/ObjectBuilt.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/ClusterMeshBuilder.h"
#include "building/CompactBuilding.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Triangle.h"
#include "scene/Compound3D.h"
#include "scene/Joint3D.h"
#include "scene/Shape3D.h"

namespace velmur {

const char* ObjectBuilt::className = "ObjectBuilt";

namespace {

// Corners of the unit cell, named by their coordinates.
const Vector4D P000(0, 0, 0, 1), P100(1, 0, 0, 1), P010(0, 1, 0, 1), P110(1, 1, 0, 1);
const Vector4D P001(0, 0, 1, 1), P101(1, 0, 1, 1), P011(0, 1, 1, 1), P111(1, 1, 1, 1);

// Any cell of this magnitude lies outside every grid, and it still fits an int.
constexpr int farCell = 1 << 30;

// Clusters made between two matches of their borders in a run of rebuilds: few enough that
// their hidden faces never weigh much, many enough that matching costs little.
constexpr size_t rebuildsPerSettle = 64;

// How far behind a picked face, in cells, its owner cell is looked for: far above the rounding
// of coordinates across the grid, far below the thinnest block (a tenth of a cell).
constexpr float faceInset = 0.01f;

}  // namespace

ObjectBuilt::ObjectBuilt(int clusterSize) {
    voxels.setSize(gridSize);
    voxels.clusterSize = clusterSize;
    voxels.clusterSizeSquare = static_cast<long long>(clusterSize) * clusterSize;
    createCubeVoxel();
    compound = new Compound3D();
    // The avatars' limits follow every refresh: the world draws only the clusters in view.
    compound->cullComponents = true;
    compound->indexComponents = true;
    borders.setKeyMaker([this](long long cluster, std::vector<ClusterBorders::WallKey>& keys) {
        cellMeshes().wallKeys(cluster, keys);
    });
}

ObjectBuilt::~ObjectBuilt() = default;

ClusterMeshBuilder& ObjectBuilt::cellMeshes() const {
    if (!meshBuilder) meshBuilder = std::make_unique<ClusterMeshBuilder>(*this);
    return *meshBuilder;
}

bool ObjectBuilt::setup() {
    const Material* material = MaterialManager::getInstance()->getMaterialByCode(0);
    return addBlockLocal(BuildingStore::getInstance()->getBuildingBlock(0), 0, 0, 0,
                         Matrix4D::getI4(), dynamic_cast<const MaterialBase*>(material));
}

void ObjectBuilt::createCubeVoxel() {
    cubeVoxel.clear();
    cubeVoxel.addQuad(P000, P010, P110, P100, 1.0f, false);
    cubeVoxel.addQuad(P001, P101, P111, P011, 1.0f, false);
    cubeVoxel.addQuad(P000, P100, P101, P001, 1.0f, false);
    cubeVoxel.addQuad(P010, P011, P111, P110, 1.0f, false);
    cubeVoxel.addQuad(P000, P001, P011, P010, 1.0f, false);
    cubeVoxel.addQuad(P100, P110, P111, P101, 1.0f, false);
    cubeVoxelPosition = Vector4D(0.0f, 0.0f, 0.0f, 1.0f);
}

void ObjectBuilt::getVoxelBase(const Vector4D& point, const Vector4D& normal,
                               Vector4D& base) const {
    // The cell owning a face lies just behind it. Looking a little behind the face, rather than
    // testing whether it lies on a grid plane, stays right far from the origin, where the
    // rounding of the picked face exceeds any fixed tolerance.
    const float s = voxels.scale;
    base = point - normal * (faceInset * s);
    base.floorBase(s);
    base.w = 1.0f;
}

bool ObjectBuilt::canChangeVoxel(const Triangle& triangle, const Vector4D& origin,
                                 const Vector4D& direction, Vector4D& base, Vector4D& normal) {
    Matrix4D inverse = Matrix4D::getI4();
    if (compound && !compound->matrixObject->invert(inverse)) {
        std::cout << "[ERROR] in object built, placement matrix not invertible" << std::endl;
        return false;
    }
    Vector4D faceNormal = triangle.getNormal();
    faceNormal *= inverse;
    faceNormal = faceNormal.getMainAxis();
    Vector4D centre = triangle.getIsoBaryCenter();
    centre *= inverse;
    const Vector4D a = inverse * origin;
    const Vector4D b = inverse * direction;
    getVoxelBase(centre, faceNormal, base);
    cubeVoxelPosition = base;
    return getEntryFace(base, a, b, normal) || probeEntryFace(base, a, b, normal);
}

bool ObjectBuilt::getEntryFace(const Vector4D& base, const Vector4D& origin,
                               const Vector4D& direction, Vector4D& normal) const {
    // The slabs of the cell: the line enters through the face of the last slab it enters.
    const float s = voxels.scale;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {base.x, base.y, base.z};
    float enter = -HUGE_VALF, leave = HUGE_VALF, magnitude = 1.0f;
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        magnitude = std::max({magnitude, std::fabs(o[k]), std::fabs(lo[k])});
        if (d[k] == 0.0f) return false;
        float near = (lo[k] - o[k]) / d[k], far = (lo[k] + s - o[k]) / d[k];
        if (near > far) std::swap(near, far);
        if (near > enter) {
            enter = near;
            axis = k;
        }
        leave = std::min(leave, far);
    }
    if (axis < 0 || !(enter < leave) || !std::isfinite(enter)) return false;
    // The probe picks among the faces the line crosses the one with the nearest centre, ahead
    // of the origin: the answer is the same when the crossing lies clearly inside the entry face
    // and clearly ahead, by more than the face's half diagonal. The margin stays far above the
    // rounding of coordinates at this distance from the origin.
    const float margin = 1e-3f * s + 1e-5f * magnitude;
    const float length = direction.norm3D();
    if (!(enter * length > 1.5f * s + margin)) return false;
    for (int k = 0; k < 3; ++k) {
        if (k == axis) continue;
        const float at = o[k] + enter * d[k];
        if (!(at > lo[k] + margin && at < lo[k] + s - margin)) return false;
    }
    const float outward = d[axis] > 0.0f ? -s : s;
    normal = Vector4D(axis == 0 ? outward : 0.0f, axis == 1 ? outward : 0.0f,
                      axis == 2 ? outward : 0.0f, 0.0f);
    return true;
}

bool ObjectBuilt::probeEntryFace(const Vector4D& base, const Vector4D& a, const Vector4D& b,
                                 Vector4D& normal) {
    // The probe cube moves to the picked cell; its faces give the face the ray enters. It is
    // rebuilt in place rather than shifted, so that no rounding builds up from pick to pick.
    const float s = voxels.scale;
    createCubeVoxel();
    Matrix4D place = Matrix4D::getI4();
    place.enlarge(s);
    place.setPosition(base.x, base.y, base.z);
    cubeVoxel.transform(place);
    cubeVoxelPosition = base;

    Triangle hit;
    if (!cubeVoxel.getIntersectingLine(a, b, hit)) return false;
    normal = hit.getNormal().getMainAxis() * s;
    return true;
}

bool ObjectBuilt::addBlock(const BuildingBlock* block, const Matrix4D& rotation,
                           const Triangle& triangle, const Vector4D& origin,
                           const Vector4D& direction, const MaterialBase* material) {
    Vector4D base, normal;
    if (!canChangeVoxel(triangle, origin, direction, base, normal)) return false;
    base += normal;
    int cell[3];
    getCell(base, cell);
    return addBlockLocal(block, cell[0], cell[1], cell[2], rotation, material);
}

bool ObjectBuilt::removeBlock(const Triangle& triangle, const Vector4D& origin,
                              const Vector4D& direction) {
    Vector4D base, normal;
    if (!canChangeVoxel(triangle, origin, direction, base, normal)) return false;
    int cell[3];
    getCell(base, cell);
    return removeBlockLocal(cell[0], cell[1], cell[2]);
}

bool ObjectBuilt::addBlockLocal(const BuildingBlock* block, int i, int j, int k,
                                const Matrix4D& rotation, const MaterialBase* material) {
    // A voxel is saved with its block and material: one without could not be saved.
    if (!block || !material) {
        std::cout << "[ERROR] in object built, a block needs a catalog block and a material"
                  << std::endl;
        return false;
    }
    long long clusterIndex = 0;
    const bool inGrid = isInGrid(i, j, k);
    // Outside the grid the lookup prints the grid's range message.
    if (voxels.getDensity(i, j, k, clusterIndex) || !inGrid) return false;

    unsigned int code = BuildingVoxel::getRotationCodeFromMatrix(rotation);
    if (code >= BuildingVoxel::rotationCount) {
        std::cout << "[Error] Add Voxel rotation matrix is not consistent" << std::endl;
        code = 0;
    }
    if (editListener)
        editListener->editing(
            {BuildingEdit::Kind::add, i, j, k, clusterIndex, block, code, material});
    // The block fuses into the whole mesh of the cells as they were.
    restoreHiddenFaces(clusterIndex);
    cellsChanged(clusterIndex);
    BuildingVoxel* voxel = block->createVoxel();
    voxel->rotationCode = code;
    voxels.setDensity(voxel, i, j, k, clusterIndex);
    voxel->material = material;
    ++blockCount;

    Shape* shape =
        createPlacedShape(block, BuildingVoxel::matricesRotation[code], material, i, j, k);
    if (shape) {
        Shape3D* avatar = getCreateAvatar(clusterIndex);
        if (!avatar->shape) avatar->setShape(new Shape());
        Shape::FaceChanges changes;
        avatar->shape->fuse(*shape, &changes);
        meshChanged(clusterIndex, againstClusterWall(i, j, k), &changes);
        delete shape;
    }
    return true;
}

bool ObjectBuilt::removeBlockLocal(int i, int j, int k) {
    long long clusterIndex = 0;
    const bool inGrid = isInGrid(i, j, k);
    BuildingVoxel* voxel = voxels.getDensity(i, j, k, clusterIndex);
    if (!voxel || !inGrid) return false;

    const BuildingBlock* block = voxel->block;
    const unsigned int code =
        voxel->rotationCode < BuildingVoxel::rotationCount ? voxel->rotationCode : 0;
    const Material* material = voxel->material;
    if (editListener)
        editListener->editing(
            {BuildingEdit::Kind::remove, i, j, k, clusterIndex, block, code, material});
    restoreHiddenFaces(clusterIndex);
    cellsChanged(clusterIndex);
    voxels.setDensity(nullptr, i, j, k, clusterIndex);
    delete voxel;
    --blockCount;

    // The same triangles as when the block was placed leave the cluster's mesh.
    Shape* shape =
        block ? createPlacedShape(block, BuildingVoxel::matricesRotation[code], material, i, j, k)
              : nullptr;
    Shape3D* avatar = getAvatar(clusterIndex);
    if (shape && avatar && avatar->shape) {
        Shape::FaceChanges changes;
        avatar->shape->unfuse(*shape, &changes);
        restoreUncoveredFaces(*avatar->shape, *shape);
        meshChanged(clusterIndex, againstClusterWall(i, j, k), &changes);
    }
    delete shape;
    return true;
}

void ObjectBuilt::restoreUncoveredFaces(Shape& mesh, const Shape& removed) {
    // unfuse appends the faces the block had covered, after every face that was there before;
    // they come back as faces of the neighbours across them, in the neighbours' material.
    const float s = voxels.scale;
    size_t budget = removed.triangles.size();
    for (auto it = mesh.triangles.rbegin(); it != mesh.triangles.rend() && budget > 0;
         ++it, --budget) {
        Triangle& face = **it;
        if (!removed.hasTriangle(face)) break;
        const Vector4D inside =
            face.getIsoBaryCenter() - face.getNormal().getMainAxis() * (0.5f * s);
        int cell[3];
        const float corner[3] = {inside.x, inside.y, inside.z};
        for (int axis = 0; axis < 3; ++axis) {
            const float v = std::floor(corner[axis] / s);
            cell[axis] = std::isfinite(v) && std::fabs(v) < farCell ? static_cast<int>(v) : farCell;
        }
        if (const BuildingVoxel* neighbour = getVoxel(cell[0], cell[1], cell[2]))
            face.material = neighbour->material;
    }
}

const BuildingVoxel* ObjectBuilt::getVoxel(int i, int j, int k) {
    if (!isInGrid(i, j, k)) return nullptr;
    long long clusterIndex = 0;
    return voxels.getDensity(i, j, k, clusterIndex);
}

Matrix4D ObjectBuilt::getPlacement(const Matrix4D& rotation, int i, int j, int k) const {
    const double s = voxels.scale;
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(-0.5f, -0.5f, -0.5f);
    m = rotation * m;
    // The whole centred block is scaled, its offset from the centre included.
    Matrix4D scaling = Matrix4D::getI4();
    scaling.enlarge(static_cast<float>(s));
    m = scaling * m;
    m.translate3D(Vector4D(static_cast<float>((i + 0.5) * s), static_cast<float>((j + 0.5) * s),
                           static_cast<float>((k + 0.5) * s), 0.0f));
    return m;
}

Shape* ObjectBuilt::createPlacedShape(const BuildingBlock* block, const Matrix4D& rotation,
                                      const Material* material, int i, int j, int k) const {
    Shape* shape = block->createShape();
    if (!shape) return nullptr;
    if (material) shape->setMaterial(material);
    shape->transform(getPlacement(rotation, i, j, k));
    return shape;
}

Shape3D* ObjectBuilt::getAvatar(long long clusterIndex) {
    if (avatarCacheValid && avatarCacheKey == clusterIndex) return avatarCache;
    auto found = avatars.find(clusterIndex);
    if (found == avatars.end()) return nullptr;
    avatarCacheValid = true;
    avatarCacheKey = clusterIndex;
    avatarCache = found->second;
    return avatarCache;
}

Shape3D* ObjectBuilt::getCreateAvatar(long long clusterIndex) {
    if (Shape3D* found = getAvatar(clusterIndex)) return found;
    if (!compound) {
        compound = new Compound3D();
        compound->cullComponents = true;
        compound->indexComponents = true;
    }
    auto* avatar = new Shape3D();
    avatar->setShape(new Shape());
    avatar->setShaderProgram(shaderProgram);
    avatars[clusterIndex] = avatar;

    long long cluster[3];
    voxels.getCluster(clusterIndex, cluster);
    // A whole line, so the next log line is not glued onto it.
    std::cout << "i: " << cluster[0] + voxels.size << " i: " << cluster[0] << std::endl;
    if (voxels.size > 0) {
        const float edge = static_cast<float>(voxels.clusterSize) * voxels.scale;
        avatar->getMatrixObjectChange()->setPosition(static_cast<float>(cluster[0]) * edge,
                                                     static_cast<float>(cluster[1]) * edge,
                                                     static_cast<float>(cluster[2]) * edge);
        avatar->changeMatrixObject();
    }
    adoptAvatar(clusterIndex, avatar);
    avatarCacheValid = true;
    avatarCacheKey = clusterIndex;
    avatarCache = avatar;
    return avatar;
}

bool ObjectBuilt::removeAvatar(long long clusterIndex) {
    auto found = avatars.find(clusterIndex);
    if (found == avatars.end()) return false;
    Shape3D* avatar = found->second;
    avatars.erase(found);
    avatarCacheValid = false;
    avatarCache = nullptr;
    unreadBorders.erase(clusterIndex);
    unmatchedBorders.erase(clusterIndex);
    savedMeshes.erase(clusterIndex);
    meshesFromCells.erase(clusterIndex);
    hiddenDropped.erase(clusterIndex);
    toDropHidden.erase(clusterIndex);
    rematchNeighbours(clusterIndex, borders.forget(clusterIndex));
    if (compound) {
        for (auto it = compound->components.begin(); it != compound->components.end(); ++it) {
            if (it->second->component != avatar) continue;
            // The joint owns the avatar.
            delete it->second;
            compound->components.erase(it);
            compound->forgetComponentIndex();
            return true;
        }
    }
    delete avatar;
    return true;
}

void ObjectBuilt::setVoxelOnly(int i, int j, int k, const BuildingBlock* block,
                               unsigned int rotationCode, const Material* material) {
    if (!isInGrid(i, j, k)) return;
    long long clusterIndex = 0;
    BuildingVoxel* previous = voxels.getDensity(i, j, k, clusterIndex);
    cellsChanged(clusterIndex);
    if (previous && block) {
        // Another block in a taken cell: the cell's voxel takes it, rather than a new voxel.
        previous->block = block;
        previous->rotationCode = rotationCode;
        previous->material = material;
        return;
    }
    if (previous) {
        delete previous;
        --blockCount;
    }
    if (!block) {
        voxels.setDensity(nullptr, i, j, k, clusterIndex);
        return;
    }
    ++blockCount;
    BuildingVoxel* voxel = block->createVoxel();
    voxel->rotationCode = rotationCode;
    voxel->material = material;
    voxels.setDensity(voxel, i, j, k, clusterIndex);
}

ObjectBuilt::ClusterStore ObjectBuilt::getClusterStore(long long clusterIndex) const {
    auto found = voxels.denseBuffers.find(clusterIndex);
    if (found == voxels.denseBuffers.end()) return ClusterStore::none;
    return found->second->empty ? ClusterStore::withoutCells : ClusterStore::withCells;
}

std::unique_ptr<Shape> ObjectBuilt::rebuildClusterMesh(long long clusterIndex) {
    std::unique_ptr<Shape> mesh = cellMeshes().build(clusterIndex);
    Shape3D* avatar = getAvatar(clusterIndex);
    if (mesh->triangles.empty() && !avatar) return nullptr;
    if (!avatar) avatar = getCreateAvatar(clusterIndex);
    // The old mesh is handed over rather than destroyed: an undo may want it back.
    std::unique_ptr<Shape> old(avatar->shape);
    avatar->shape = nullptr;
    (void)avatar->setShape(mesh.release());
    meshChanged(clusterIndex, true);
    meshesFromCells.insert(clusterIndex);
    toDropHidden.insert(clusterIndex);
    if (rebuildsPending.erase(clusterIndex) != 0 && ++rebuildsSinceSettle >= rebuildsPerSettle)
        settleRebuilds();
    return old;
}

void ObjectBuilt::beginRebuilds(const std::vector<long long>& clusters) {
    rebuildsPending.insert(clusters.begin(), clusters.end());
    rebuildsSinceSettle = 0;
}

void ObjectBuilt::endRebuilds() {
    rebuildsPending.clear();
    rebuildsSinceSettle = 0;
}

void ObjectBuilt::settleRebuilds() {
    rebuildsSinceSettle = 0;
    matchBorders();
}

void ObjectBuilt::makeDrawnMeshes() {
    for (const auto& entry : voxels.denseBuffers) {
        const long long index = entry.first;
        bool hasFaces = false;
        std::unique_ptr<Shape> mesh = cellMeshes().buildDrawn(index, hasFaces);
        // Without any face, the whole mesh is empty: no avatar, as a rebuild leaves it.
        if (!hasFaces && !getAvatar(index)) continue;
        Shape3D* avatar = getCreateAvatar(index);
        (void)avatar->setShape(mesh.release());
        avatar->meshChanged();
        savedMeshes.erase(index);
        unmadeAvatars.insert(index);
        unboundedAvatars.insert(index);
        // Every cluster's cells are known: what the neighbours hide is known without matching,
        // and the cluster's wall keys are made from its cells when a neighbour is matched
        // against them.
        unreadBorders.erase(index);
        borders.setKeysFromCells(index);
        meshesFromCells.insert(index);
        hiddenDropped.insert(index);
    }
}

void ObjectBuilt::dropHiddenFaces(long long clusterIndex) {
    Shape3D* avatar = getAvatar(clusterIndex);
    if (!avatar || !avatar->shape || !isMeshFromCells(clusterIndex)) return;
    if (avatar->shape->eraseUndrawnTriangles() == 0) return;
    avatar->meshChanged();
    unmadeAvatars.insert(clusterIndex);
    unboundedAvatars.insert(clusterIndex);
    borders.keepKeysOnly(clusterIndex);
    hiddenDropped.insert(clusterIndex);
}

void ObjectBuilt::restoreHiddenFaces(long long clusterIndex) {
    // The keys the neighbours were matched against, before the cells change.
    borders.makeKeys(clusterIndex);
    if (hiddenDropped.erase(clusterIndex) == 0) return;
    Shape3D* avatar = getAvatar(clusterIndex);
    if (!avatar) return;
    // The cells may have changed since the faces dropped, within a command that makes the
    // mesh anew: the mesh then follows the cells.
    if (meshesFromCells.count(clusterIndex) == 0) savedMeshes.erase(clusterIndex);
    (void)avatar->setShape(cellMeshes().build(clusterIndex).release());
    avatar->meshChanged();
    meshesFromCells.insert(clusterIndex);
    unmadeAvatars.insert(clusterIndex);
    unboundedAvatars.insert(clusterIndex);
    unreadBorders.insert(clusterIndex);
}

void ObjectBuilt::restoreClusterStore(long long clusterIndex, ClusterStore store) {
    auto found = voxels.denseBuffers.find(clusterIndex);
    if (found == voxels.denseBuffers.end() || store == ClusterStore::withCells) return;
    cellsChanged(clusterIndex);
    if (store == ClusterStore::withoutCells) {
        found->second->releaseData();
        return;
    }
    delete found->second;
    voxels.denseBuffers.erase(found);
    voxels.lastClusterIndex = -1;
    voxels.lastDenseBuffer = nullptr;
}

void ObjectBuilt::cellsChanged(long long clusterIndex) {
    borders.makeKeys(clusterIndex);
    meshesFromCells.erase(clusterIndex);
    savedClusters.erase(clusterIndex);
    compactClusters.erase(clusterIndex);
}

const std::string* ObjectBuilt::keptCompactCells(long long clusterIndex) const {
    auto kept = compactClusters.find(clusterIndex);
    return kept == compactClusters.end() ? nullptr : &kept->second;
}

bool ObjectBuilt::compactCells(long long clusterIndex, const std::string*& record) const {
    auto kept = compactClusters.find(clusterIndex);
    if (kept == compactClusters.end()) {
        auto cluster = voxels.denseBuffers.find(clusterIndex);
        std::string bytes;
        if (cluster == voxels.denseBuffers.end() ||
            !CompactBuilding::encodeCells(*cluster->second, bytes))
            return false;
        kept = compactClusters.emplace(clusterIndex, std::move(bytes)).first;
    }
    record = &kept->second;
    return true;
}

void ObjectBuilt::adoptAvatar(long long clusterIndex, Shape3D* avatar) {
    // Batched by its cluster, whatever faces it keeps.
    long long cluster[3];
    voxels.getCluster(clusterIndex, cluster);
    const float edge = static_cast<float>(voxels.clusterSize) * voxels.scale;
    avatar->batchPlace = Vector4D((static_cast<float>(cluster[0]) + 0.5f) * edge,
                                  (static_cast<float>(cluster[1]) + 0.5f) * edge,
                                  (static_cast<float>(cluster[2]) + 0.5f) * edge, 1.0f);
    avatar->setPickCellSize(voxels.scale);
    avatar->setMergeCellSize(voxels.scale);
    // Clusters by 4 x 4 x 4 share a vertex buffer: the frame costs a draw call per 64 clusters.
    compound->batchComponents(4.0f * static_cast<float>(voxels.clusterSize) * voxels.scale);
    // The limits are combined at the next refresh, once for all the avatars adopted until then.
    compound->appendComponent(avatar);
    placementStale = true;
    unmadeAvatars.insert(clusterIndex);
    unboundedAvatars.insert(clusterIndex);
    unreadBorders.insert(clusterIndex);
}

void ObjectBuilt::avatarChanged(long long clusterIndex) { meshChanged(clusterIndex, true); }

void ObjectBuilt::meshChanged(long long clusterIndex, bool wallsTouched,
                              Shape::FaceChanges* changes) {
    Shape3D* avatar = getAvatar(clusterIndex);
    if (!avatar) return;
    if (changes != nullptr)
        avatar->facesChanged(*changes);
    else
        avatar->meshChanged();
    unmadeAvatars.insert(clusterIndex);
    unboundedAvatars.insert(clusterIndex);
    savedMeshes.erase(clusterIndex);
    meshesFromCells.erase(clusterIndex);
    hiddenDropped.erase(clusterIndex);
    toDropHidden.erase(clusterIndex);
    if (wallsTouched) unreadBorders.insert(clusterIndex);
}

bool ObjectBuilt::againstClusterWall(int i, int j, int k) const {
    for (long long cell : {i, j, k}) {
        long long cluster = 0, local = 0;
        VoxelBuffer::spreadCluster(cell, cluster, local, voxels.clusterSize);
        if (local == 0 || local == voxels.clusterSize - 1) return true;
    }
    return false;
}

void ObjectBuilt::releaseAvatars() {
    delete compound;
    compound = nullptr;
    avatars.clear();
    unmadeAvatars.clear();
    unboundedAvatars.clear();
    unreadBorders.clear();
    unmatchedBorders.clear();
    borders.clear();
    savedMeshes.clear();
    meshesFromCells.clear();
    hiddenDropped.clear();
    toDropHidden.clear();
    avatarCacheValid = false;
    avatarCache = nullptr;
}

void ObjectBuilt::placeAvatars() {
    const Matrix4D& placement = compound->getMatrixObject();
    // Placing every avatar costs as much as the building has clusters: done only when the
    // building moved or gained avatars since it was last done.
    if (!placementStale && placedCompound == compound &&
        std::equal(placement.m, placement.m + 16, placedAt.m))
        return;
    compound->changeMatrixObject();
    placedAt = placement;
    placedCompound = compound;
    placementStale = false;
    // Every joint moved: the next refresh combines the limits of all.
    limitsStale = true;
}

bool ObjectBuilt::refreshCompound() {
    if (!compound) return false;
    placeAvatars();
    matchBorders();
    // An avatar that fails to make stays to be made; the others are made all the same.
    bool made = true;
    for (auto it = unmadeAvatars.begin(); it != unmadeAvatars.end();) {
        Shape3D* avatar = getAvatar(*it);
        if (avatar && !avatar->make()) {
            made = false;
            ++it;
            continue;
        }
        it = unmadeAvatars.erase(it);
    }
    refreshLimits();
    return made;
}

void ObjectBuilt::matchBorders() {
    // A mesh without its hidden faces is made whole before it is matched again: a neighbour's
    // change may uncover them. Its walls stay as they were, so nothing further is matched.
    std::vector<long long> later;
    while (!unreadBorders.empty()) {
        for (long long key : unreadBorders) {
            Shape3D* avatar = getAvatar(key);
            rematchNeighbours(key, borders.update(key, avatar ? avatar->shape : nullptr));
            unmatchedBorders.insert(key);
        }
        unreadBorders.clear();
        for (auto it = unmatchedBorders.begin(); it != unmatchedBorders.end();) {
            if (!dropsHiddenFaces(*it)) {
                ++it;
            } else if (rebuildsPending.count(*it) != 0) {
                // To be made anew by the run of rebuilds, and matched then.
                later.push_back(*it);
                it = unmatchedBorders.erase(it);
            } else {
                restoreHiddenFaces(*it);
                it = unmatchedBorders.erase(it);
            }
        }
    }
    for (long long key : unmatchedBorders) {
        if (avatars.count(key) == 0) continue;
        borders.match(key);
        unmadeAvatars.insert(key);
    }
    unmatchedBorders.clear();
    unmatchedBorders.insert(later.begin(), later.end());
    // Hidden faces drop once every neighbour that may hide them has been made.
    for (auto it = toDropHidden.begin(); it != toDropHidden.end();) {
        bool waiting = false;
        for (int wall = 0; wall < 6 && !waiting; ++wall) {
            long long across = 0;
            waiting = borders.neighbour(*it, wall, across) && rebuildsPending.count(across) != 0;
        }
        if (waiting) {
            ++it;
            continue;
        }
        dropHiddenFaces(*it);
        it = toDropHidden.erase(it);
    }
}

void ObjectBuilt::rematchNeighbours(long long clusterIndex, unsigned walls) {
    for (int wall = 0; wall < 6; ++wall) {
        long long across = 0;
        if ((walls & (1u << wall)) != 0 && borders.neighbour(clusterIndex, wall, across) &&
            avatars.count(across) != 0)
            unmatchedBorders.insert(across);
    }
}

void ObjectBuilt::refreshWithoutUpload() {
    if (!compound) return;
    placeAvatars();
    refreshLimits();
}

void ObjectBuilt::refreshLimits() {
    std::vector<IObject3D*> changed;
    for (long long key : unboundedAvatars) {
        if (Shape3D* avatar = getAvatar(key)) {
            avatar->updateLimitsFromPickGrid();
            changed.push_back(avatar);
        }
    }
    unboundedAvatars.clear();
    // An edit changes the limits of the clusters it touched, which the compound follows
    // without visiting the others.
    if (limitsStale)
        compound->combineLimits();
    else
        compound->componentLimitsChanged(changed);
    limitsStale = false;
    compound->updateBoundaries();
}

bool ObjectBuilt::isInGrid(long long i, long long j, long long k) const {
    const long long cells[3] = {i, j, k};
    for (long long cell : cells) {
        long long cluster = 0, local = 0;
        if (voxels.clusterSize < 1) return false;
        VoxelBuffer::spreadCluster(cell, cluster, local, voxels.clusterSize);
        if (cluster < -voxels.size || cluster >= voxels.size) return false;
    }
    return true;
}

void ObjectBuilt::getCell(const Vector4D& base, int cell[3]) const {
    const float corner[3] = {base.x, base.y, base.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Rounded, not truncated: a base corner is a multiple of the cell size up to rounding.
        const float v = corner[axis] / voxels.scale;
        cell[axis] =
            std::isfinite(v) && std::fabs(v) < farCell ? static_cast<int>(std::lround(v)) : farCell;
    }
}

}  // namespace velmur
