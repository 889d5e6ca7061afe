/*
 * Keeps an undo and redo history of a building's edits. Commands enter through apply, which checks
 * them and carries them out with make and makeOne. Single-cell edits that the building reports
 * arrive in editing. Before a command changes a cluster, keep and keepCluster store in a Step what
 * that cluster held: its store kind, cells or compact record, and mesh; make also stores any
 * palette colours it overwrites. position marks the boundary between the steps that can be undone
 * and those that can be redone. push drops undone steps and then the oldest ones while the kept
 * bytes exceed byteLimit; undo restores kept clusters in reverse order, and redo runs the command
 * again. stateId names the current state by a step id or baseId, and replaying keeps the history's
 * own changes from coming back through editing.
 */
#include "building/EditHistory.h"

#include <algorithm>
#include <iostream>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/CompactBuilding.h"
#include "geometry/Material.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "scene/Shape3D.h"

namespace velmur {

namespace {

// What a kept mesh costs: its triangles with their own points and normals.
size_t meshBytes(const Shape& mesh) {
    // A rough size charged against byteLimit: each triangle is counted with its own six vectors
    // and four pointers, plus the Shape itself.
    return sizeof(Shape) +
           mesh.triangles.size() * (sizeof(Triangle) + 6 * sizeof(Vector4D) + 4 * sizeof(void*));
}

const Material* materialOf(unsigned int colour) {
    return MaterialManager::getInstance()->getMaterialByCode(colour);
}

const BuildingBlock* blockOf(unsigned int id) {
    return BuildingStore::getInstance()->getBuildingBlock(id);
}

// Whether a kind of command fills cells: an undo empties them before putting back what was there.
bool fills(BuildingCommand::Kind kind) {
    using Kind = BuildingCommand::Kind;
    // In an undo, restore empties the written cells of these kinds before putting back the kept
    // cells. Only cells that held a block are kept, so a cell these commands filled from empty
    // would otherwise keep its new block.
    return kind == Kind::add || kind == Kind::set || kind == Kind::fill || kind == Kind::paste;
}

// Whether a kind of command changes a cluster's mesh in place (one cell's blocks fused or
// unfused) rather than making it anew.
bool editsInPlace(BuildingCommand::Kind kind) {
    using Kind = BuildingCommand::Kind;
    // These are the one-cell kinds that makeOne's switch hands to the building's own add and
    // remove paths.
    return kind == Kind::add || kind == Kind::set || kind == Kind::remove;
}

bool sameVoxel(const BuildingVoxel* voxel, const BuildingBlock* block, unsigned int rotation,
               const Material* material) {
    // A null voxel never matches, so writing into an empty cell always counts as a change.
    return voxel != nullptr && voxel->block == block && voxel->rotationCode == rotation &&
           voxel->material == material;
}

// The cells of a command's box that lie in one cluster, and whether the command writes each.
struct ClusterCells {
    const ObjectBuilt::Grid& grid;
    const BuildingCommand& command;
    long long cluster[3];
    int low[3];
    int high[3];

    ClusterCells(const ObjectBuilt::Grid& grid, const BuildingCommand& command, long long index)
        : grid(grid), command(command) {
        grid.getCluster(index, cluster);
        int boxLow[3], boxHigh[3];
        command.bounds(boxLow, boxHigh);
        for (int a = 0; a < 3; ++a) {
            // The first cell of the cluster on this axis. With cluster size 16, cluster 2 spans
            // 32..47, and a box 40..100 is clipped to 40..47.
            const long long first = cluster[a] * grid.clusterSize;
            low[a] = static_cast<int>(std::max<long long>(boxLow[a], first));
            high[a] =
                static_cast<int>(std::min<long long>(boxHigh[a], first + grid.clusterSize - 1));
        }
    }

    // The clip's cell for a paste; null for other commands.
    const ClipCell* clipCell(int i, int j, int k) const {
        if (command.kind != BuildingCommand::Kind::paste) return nullptr;
        // Clip cells are indexed from the command's corner x0, y0, z0.
        return &command.clip->at(i - command.x0, j - command.y0, k - command.z0);
    }
    bool writes(int i, int j, int k) const {
        const ClipCell* cell = clipCell(i, j, k);
        // An empty clip cell is skipped, so a paste leaves what is already there.
        return cell == nullptr || !cell->isEmpty();
    }
    uint32_t local(int i, int j, int k) const {
        // Storage order, x fastest: with n 16, cell (35, 1, 0) in cluster (2, 0, 0) is 3 + 16·1 =
        // 19.
        const long long n = grid.clusterSize;
        return static_cast<uint32_t>((i - cluster[0] * n) +
                                     n * ((j - cluster[1] * n) + n * (k - cluster[2] * n)));
    }
    // Whether the command's box covers the whole cluster.
    bool whole() const {
        for (int a = 0; a < 3; ++a) {
            const long long first = cluster[a] * grid.clusterSize;
            if (low[a] != first || high[a] != first + grid.clusterSize - 1) return false;
        }
        return true;
    }
    template <class Visit>
    void forEach(const Visit& visit) const {
        for (int k = low[2]; k <= high[2]; ++k)
            for (int j = low[1]; j <= high[1]; ++j)
                for (int i = low[0]; i <= high[0]; ++i)
                    if (writes(i, j, k)) visit(i, j, k);
    }
};

// The clusters a command's box touches, in index order.
std::vector<long long> clustersOf(const ObjectBuilt::Grid& grid, const BuildingCommand& command) {
    int low[3], high[3];
    command.bounds(low, high);
    long long first[3], last[3], local = 0;
    for (int a = 0; a < 3; ++a) {
        // spreadCluster splits a cell coordinate into a cluster and a local position; only the
        // cluster is used here.
        VoxelBuffer::spreadCluster(low[a], first[a], local, grid.clusterSize);
        VoxelBuffer::spreadCluster(high[a], last[a], local, grid.clusterSize);
    }
    std::vector<long long> indices;
    for (long long ci = first[0]; ci <= last[0]; ++ci)
        for (long long cj = first[1]; cj <= last[1]; ++cj)
            for (long long ck = first[2]; ck <= last[2]; ++ck)
                indices.push_back(grid.getClusterIndex(ci, cj, ck));
    // Sorted so that keep and makeOne, which both take this list, meet the clusters in the same
    // order.
    std::sort(indices.begin(), indices.end());
    return indices;
}

}  // namespace

EditHistory::EditHistory(ObjectBuilt& building, size_t byteLimit)
    : building(building), byteLimit(byteLimit), baseId(nextId++) {
    // From here on, the building reports its single-cell edits to editing.
    building.editListener = this;
}

EditHistory::~EditHistory() {
    // Cleared only while still registered, so another listener set since is left alone.
    if (building.editListener == this) building.editListener = nullptr;
}

void EditHistory::editing(const BuildingEdit& edit) {
    // The history's own commands and redos are kept already.
    if (replaying) return;
    if (!keeping) {
        // Without keeping, each edit makes a new state that nothing leads back from.
        baseId = nextId++;
        return;
    }
    // A missing block or material is recorded as 0.
    const unsigned int block = edit.block ? edit.block->id : 0;
    const unsigned int colour = edit.material ? edit.material->getCode() : 0;
    Step step;
    step.command =
        edit.kind == BuildingEdit::Kind::add
            ? BuildingCommand::add(edit.i, edit.j, edit.k, block, edit.rotationCode, colour)
            : BuildingCommand::remove(edit.i, edit.j, edit.k);
    // -1 means the command itself rather than a part of a group. keep reads the clusters as they
    // stand when editing is called.
    keep(step.command, -1, step);
    push(std::move(step));
}

bool EditHistory::valid(const BuildingCommand& command) const {
    using Kind = BuildingCommand::Kind;
    if (command.kind == Kind::group) {
        for (const BuildingCommand& part : command.parts)
            if (!valid(part)) return false;
        return true;
    }
    if (command.kind == Kind::palette) {
        if (command.colour < BuildingPalette::size && BuildingPalette::isColour(command.rgba))
            return true;
        std::cout << "[ERROR] command with an unknown colour: " << command.record() << std::endl;
        return false;
    }
    // The size is checked before the bounds are worked out for the messages.
    if (command.cellCount() > maxCells) {
        std::cout << "[ERROR] command of more than " << maxCells
                  << " cells: " << command.record().substr(0, 80) << std::endl;
        return false;
    }
    int low[3], high[3];
    command.bounds(low, high);
    // Cells span -limit to limit - 1 on each axis: size 2 with clusters of 16 gives -32..31, that
    // is 2·size clusters.
    const long long limit =
        static_cast<long long>(building.voxels.size) * building.voxels.clusterSize;
    for (int a = 0; a < 3; ++a) {
        if (low[a] < -limit || high[a] >= limit) {
            std::cout << "[ERROR] command outside the grid of cells " << -limit << " to "
                      << limit - 1 << ": " << command.record().substr(0, 80) << std::endl;
            return false;
        }
    }
    // A paste with no clip is refused without a message.
    if (command.kind == Kind::paste && !command.clip) return false;
    const bool placesBlock =
        command.kind == Kind::add || command.kind == Kind::set || command.kind == Kind::fill;
    if (placesBlock &&
        (!blockOf(command.block) || command.rotation >= BuildingVoxel::rotationCount)) {
        std::cout << "[ERROR] command with an unknown block or orientation: " << command.record()
                  << std::endl;
        return false;
    }
    // The material must be a MaterialBase because makeOne passes it as one to addBlockLocal.
    // dynamic_cast of null gives null, so an unknown code is refused too.
    if ((placesBlock || command.kind == Kind::paint) &&
        !dynamic_cast<const MaterialBase*>(materialOf(command.colour))) {
        std::cout << "[ERROR] command with an unknown colour: " << command.record() << std::endl;
        return false;
    }
    if (command.kind == Kind::paste) {
        for (const ClipCell& cell : command.clip->cells) {
            if (cell.isEmpty()) continue;
            if (!blockOf(cell.block) || cell.rotation >= BuildingVoxel::rotationCount ||
                !dynamic_cast<const MaterialBase*>(materialOf(cell.colour))) {
                std::cout << "[ERROR] clip with an unknown block, orientation or colour"
                          << std::endl;
                return false;
            }
        }
    }
    return true;
}

void EditHistory::keep(const BuildingCommand& command, int part, Step& step) {
    for (long long index : clustersOf(building.voxels, command))
        keepCluster(command, part, index, step);
}

void EditHistory::keepCluster(const BuildingCommand& command, int part, long long index,
                              Step& step) {
    ClusterBefore before;
    before.index = index;
    before.part = part;
    before.store = building.getClusterStore(index);
    if (Shape3D* avatar = building.getAvatar(index)) {
        before.hadAvatar = true;
        // A mesh that can be remade from the cells needs no copy.
        before.meshFromCells = building.isMeshFromCells(index);
        // A box or paste hands the mesh over as it makes the cluster anew.
        if (avatar->shape && editsInPlace(command.kind) && !before.meshFromCells)
            before.mesh = std::make_unique<Shape>(*avatar->shape);
    }
    // Boxes and pastes set meshKept in makeOne only for clusters whose cells actually change, so
    // restore leaves the mesh of an untouched cluster alone.
    before.meshKept = editsInPlace(command.kind);
    // A cluster stored without cells has none to keep; restoreClusterStore brings back its store
    // kind.
    if (before.store == ObjectBuilt::ClusterStore::withCells) {
        const ClusterCells cells(building.voxels, command, index);
        const std::string* record = nullptr;
        // A cluster the command covers whole is kept as its compact record: a few bytes when
        // its cells are alike, however many they are.
        if (cells.whole() && building.compactCells(index, record)) {
            before.record = *record;
        } else {
            // Only written cells holding a block are kept; for kinds that fill, restore empties
            // the rest first.
            cells.forEach([&](int i, int j, int k) {
                if (const BuildingVoxel* voxel = building.getVoxel(i, j, k))
                    before.cells.push_back(
                        {cells.local(i, j, k), voxel->rotationCode, voxel->block, voxel->material});
            });
        }
    }
    // The estimate of memory that dropOldestWhileOverLimit weighs against byteLimit.
    step.bytes +=
        sizeof(ClusterBefore) + before.cells.size() * sizeof(CellBefore) + before.record.size();
    step.clusters.push_back(std::move(before));
}

bool EditHistory::apply(const BuildingCommand& command) {
    // Checked first, so a refused command changes nothing.
    if (!valid(command)) return false;
    if (!keeping) {
        replaying = true;
        // Called with no step, make keeps nothing.
        const long long changed = make(command, nullptr);
        replaying = false;
        if (changed == 0) return false;
        // A new state, with nothing to go back to.
        baseId = nextId++;
        if (onStep) onStep(command.record());
        return true;
    }
    Step step;
    step.command = command;
    replaying = true;
    const long long changed = make(step.command, &step);
    replaying = false;
    if (changed == 0) {
        // Nothing changed (a box already as asked): nothing to undo, and the meshes are as they
        // were, since a cluster is made again only when one of its cells changed.
        return false;
    }
    if (command.kind == BuildingCommand::Kind::paste)
        step.bytes += command.clip->cells.size() * sizeof(ClipCell);
    push(std::move(step));
    return true;
}

long long EditHistory::make(const BuildingCommand& command, Step* step) {
    auto makePart = [&](const BuildingCommand& part, int index) {
        // The old colour is read before makeOne changes it.
        if (step && part.kind == BuildingCommand::Kind::palette)
            step->palette.push_back({part.colour, building.getPalette().colour(part.colour)});
        if (!step) return makeOne(part);
        const size_t first = step->clusters.size();
        // keep runs before makeOne so the clusters are stored as they were. makeOne walks the same
        // clustersOf list, so its kept++ pairs each cluster with its own ClusterBefore starting at
        // first.
        keep(part, index, *step);
        return makeOne(part, step->clusters.data() + first);
    };
    // A single command is part -1; a group's parts carry their position, which restore uses to
    // find parts[part].
    if (command.kind != BuildingCommand::Kind::group) return makePart(command, -1);
    long long changed = 0;
    for (size_t part = 0; part < command.parts.size(); ++part)
        changed += makePart(command.parts[part], static_cast<int>(part));
    return changed;
}

long long EditHistory::makeOne(const BuildingCommand& command, ClusterBefore* kept) {
    using Kind = BuildingCommand::Kind;
    const BuildingBlock* block = blockOf(command.block);
    const Material* material = materialOf(command.colour);
    const int i = command.x0, j = command.y0, k = command.z0;
    // One cell: the click's own path, which changes the cluster's mesh without making it anew.
    switch (command.kind) {
        case Kind::palette:
            // 1 only when the colour actually changed.
            return building.setPaletteColour(command.colour, command.rgba) ? 1 : 0;
        case Kind::add:
            return building.addBlockLocal(block, i, j, k,
                                          BuildingVoxel::matricesRotation[command.rotation],
                                          dynamic_cast<const MaterialBase*>(material))
                       ? 1
                       : 0;
        case Kind::set: {
            const BuildingVoxel* there = building.getVoxel(i, j, k);
            // Setting a cell to what it already holds is no change; otherwise the old block is
            // removed before the new one is added.
            if (sameVoxel(there, block, command.rotation, material)) return 0;
            if (there) (void)building.removeBlockLocal(i, j, k);
            return building.addBlockLocal(block, i, j, k,
                                          BuildingVoxel::matricesRotation[command.rotation],
                                          dynamic_cast<const MaterialBase*>(material))
                       ? 1
                       : 0;
        }
        case Kind::remove:
            return building.removeBlockLocal(i, j, k) ? 1 : 0;
        default:
            break;
    }
    // Boxes and pastes: the cells first, then each changed cluster's mesh made anew once.
    long long changed = 0;
    const std::vector<long long> clusters = clustersOf(building.voxels, command);
    // Paired with endRebuilds below, around all the cell changes of this command.
    building.beginRebuilds(clusters);
    for (long long index : clusters) {
        ClusterBefore* before = kept ? kept++ : nullptr;
        const ClusterCells cells(building.voxels, command, index);
        // clear and paint have nothing to change in a cluster without cells; fill and paste may
        // put blocks into it.
        if (command.kind != Kind::fill && command.kind != Kind::paste &&
            building.getClusterStore(index) != ObjectBuilt::ClusterStore::withCells)
            continue;
        long long here = 0;
        cells.forEach([&](int x, int y, int z) {
            const BuildingVoxel* there = building.getVoxel(x, y, z);
            switch (command.kind) {
                case Kind::fill:
                    // Cells already as asked are not counted, so a box that changes nothing
                    // returns 0.
                    if (sameVoxel(there, block, command.rotation, material)) return;
                    building.setVoxelOnly(x, y, z, block, command.rotation, material);
                    break;
                case Kind::clear:
                    if (!there) return;
                    building.setVoxelOnly(x, y, z, nullptr, 0, nullptr);
                    break;
                case Kind::paint:
                    if (!there || there->material == material) return;
                    building.setVoxelOnly(x, y, z, there->block, there->rotationCode, material);
                    break;
                case Kind::paste: {
                    const ClipCell& cell = *cells.clipCell(x, y, z);
                    const BuildingBlock* placed = blockOf(cell.block);
                    const Material* colour = materialOf(cell.colour);
                    if (sameVoxel(there, placed, cell.rotation, colour)) return;
                    building.setVoxelOnly(x, y, z, placed, cell.rotation, colour);
                    break;
                }
                default:
                    return;
            }
            ++here;
        });
        if (here == 0) continue;
        // The old mesh comes back from the rebuild and is kept for undo unless the cells can make
        // it again.
        std::unique_ptr<Shape> old = building.rebuildClusterMesh(index);
        if (before) {
            if (!before->meshFromCells) before->mesh = std::move(old);
            // This tells restore that the mesh was replaced and must be put back.
            before->meshKept = true;
        }
        changed += here;
    }
    building.endRebuilds();
    return changed;
}

void EditHistory::push(Step&& step) {
    // A new step after undos: the undone steps can no longer be redone.
    while (steps.size() > position) {
        keptBytes -= steps.back().bytes;
        steps.pop_back();
    }
    step.id = nextId++;
    // The step's size also counts its saved palette colours and every kept mesh.
    step.bytes += sizeof(Step) + step.palette.size() * sizeof(PaletteBefore);
    for (const ClusterBefore& before : step.clusters)
        if (before.mesh) step.bytes += meshBytes(*before.mesh);
    keptBytes += step.bytes;
    const std::string record = step.command.record();
    steps.push_back(std::move(step));
    position = steps.size();
    // This runs after position is moved to the end, so the drop loop can lower it together with
    // the oldest steps.
    dropOldestWhileOverLimit();
    if (onStep) onStep(record);
}

void EditHistory::dropOldestWhileOverLimit() {
    // The step just made always stays, so that it can be undone.
    while (keptBytes > byteLimit && steps.size() > 1) {
        // The dropped step's id becomes the earliest state that can be reached. With steps 5, 6
        // and 7, dropping 5 sets baseId to 5, and undoing 6 and 7 then gives stateId 5.
        baseId = steps.front().id;
        keptBytes -= steps.front().bytes;
        steps.pop_front();
        --position;
    }
}

bool EditHistory::undo() {
    if (!canUndo()) return false;
    --position;
    const Step& step = steps[position];
    std::vector<long long> clusters;
    // Only clusters whose mesh comes from cells are rebuilt in restore; the others get their kept
    // mesh back.
    for (auto it = step.clusters.rbegin(); it != step.clusters.rend(); ++it)
        if (it->meshFromCells) clusters.push_back(it->index);
    building.beginRebuilds(clusters);
    // Reverse order, so that in a group the later parts are undone first and each cluster ends in
    // the state the earliest part found.
    for (auto it = step.clusters.rbegin(); it != step.clusters.rend(); ++it)
        restore(*it, it->part < 0 ? step.command : step.command.parts[it->part]);
    building.endRebuilds();
    // Reversed too: if colour 3 went A to B to C, B and then A are saved, so A is set last.
    for (auto it = step.palette.rbegin(); it != step.palette.rend(); ++it)
        (void)building.setPaletteColour(it->code, it->colour);
    if (onStep) onStep("undo");
    return true;
}

bool EditHistory::redo() {
    if (!canRedo()) return false;
    replaying = true;
    // The step's kept state still holds, because undo brought the building back to what it was
    // before the command ran.
    const long long changed = make(steps[position].command, nullptr);
    replaying = false;
    // If nothing changed, position stays where it is.
    if (changed == 0) return false;
    ++position;
    if (onStep) onStep("redo");
    return true;
}

void EditHistory::restore(const ClusterBefore& before, const BuildingCommand& command) {
    const ObjectBuilt::Grid& grid = building.voxels;
    const ClusterCells cells(grid, command, before.index);
    // A cluster whose buffer is gone has no cells to empty.
    if (fills(command.kind) && grid.denseBuffers.count(before.index) != 0)
        cells.forEach(
            [&](int i, int j, int k) { building.setVoxelOnly(i, j, k, nullptr, 0, nullptr); });
    const long long n = grid.clusterSize;
    for (const CellBefore& cell : before.cells) {
        // The inverse of ClusterCells::local: with n 16, 19 gives (3, 1, 0).
        const long long i = cell.local % n, j = cell.local / n % n, k = cell.local / (n * n);
        building.setVoxelOnly(
            static_cast<int>(cells.cluster[0] * n + i), static_cast<int>(cells.cluster[1] * n + j),
            static_cast<int>(cells.cluster[2] * n + k), cell.block, cell.rotation, cell.material);
    }
    // A record covers the whole cluster, in storage order from the cluster's corner.
    if (!before.record.empty()) {
        const long long corner[3] = {cells.cluster[0] * n, cells.cluster[1] * n,
                                     cells.cluster[2] * n};
        const bool decoded = CompactBuilding::decodeCells(
            before.record, static_cast<uint64_t>(n * n * n),
            [&](uint64_t at, const BuildingBlock* block, unsigned int rotation,
                const Material* material) {
                const long long c = static_cast<long long>(at);
                building.setVoxelOnly(
                    static_cast<int>(corner[0] + c % n), static_cast<int>(corner[1] + c / n % n),
                    static_cast<int>(corner[2] + c / (n * n)), block, rotation, material);
            });
        if (!decoded)
            std::cout << "[ERROR] kept cells of cluster " << before.index << " damaged"
                      << std::endl;
    }
    // The store kind is put back after the cells have been written.
    building.restoreClusterStore(before.index, before.store);
    // A cluster whose cells the command left as they were kept its mesh too.
    if (!before.meshKept) return;
    if (!before.hadAvatar) {
        building.removeAvatar(before.index);
        return;
    }
    Shape3D* avatar = building.getCreateAvatar(before.index);
    if (before.meshFromCells) {
        // The cells are back as they were: so is the mesh they make.
        (void)building.rebuildClusterMesh(before.index);
        return;
    }
    (void)avatar->setShape(before.mesh ? new Shape(*before.mesh) : nullptr);
    building.avatarChanged(before.index);
}

void EditHistory::setKeeping(bool keep) {
    if (keeping && !keep) {
        // The state stays the same: only what leads back to earlier ones goes.
        const unsigned long long current = stateId();
        clear();
        baseId = current;
    }
    keeping = keep;
}

void EditHistory::clear() {
    steps.clear();
    position = 0;
    keptBytes = 0;
    // A fresh id, since the earlier states can no longer be reached.
    baseId = nextId++;
}

unsigned long long EditHistory::stateId() const {
    // With nothing left to undo the state is the base; otherwise it is the last step applied.
    return position == 0 ? baseId : steps[position - 1].id;
}

}  // namespace velmur
