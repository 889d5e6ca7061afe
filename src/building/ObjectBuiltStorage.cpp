// Text form of the building: the avatars' meshes, then the voxel grid.
#include <iostream>
#include <string>
#include <utility>

#include "building/ClusterMeshBuilder.h"
#include "building/ObjectBuilt.h"
#include "core/LineWriter.h"
#include "core/TextOutput.h"
#include "geometry/Shape.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"

namespace velmur {

namespace {

bool streamFailed(const std::ios& stream) { return stream.fail() || stream.bad(); }

void deleteMeshes(std::map<long long, Shape3D*>& meshes) {
    for (auto& entry : meshes) delete entry.second;
    meshes.clear();
}

// Exchanges the whole content of two grids; both lookup caches are emptied.
void swapGrids(ObjectBuilt::Grid& a, ObjectBuilt::Grid& b) {
    std::swap(a.denseBuffers, b.denseBuffers);
    const int sizeA = a.size;
    a.setSize(b.size);
    b.setSize(sizeA);
    std::swap(a.scale, b.scale);
    std::swap(a.lod, b.lod);
    std::swap(a.empty, b.empty);
    std::swap(a.start, b.start);
    std::swap(a.clusterSize, b.clusterSize);
    std::swap(a.clusterSizeSquare, b.clusterSizeSquare);
    for (ObjectBuilt::Grid* grid : {&a, &b}) {
        grid->lastClusterIndex = -1;
        grid->lastDenseBuffer = nullptr;
    }
}

// Every voxel must be savable again: a voxel without block or material could not be written.
// Counts the voxels on the way.
bool hasCompleteVoxels(const ObjectBuilt::Grid& grid, long long& count) {
    count = 0;
    for (const auto& entry : grid.denseBuffers) {
        entry.second->makeCells();
        for (const BuildingVoxel* voxel : entry.second->data) {
            if (!voxel) continue;
            if (!voxel->block || !voxel->material) return false;
            ++count;
        }
    }
    return true;
}

// The text a save writes for a mesh.
bool meshText(const Shape& mesh, std::string& text) {
    // Most faces of a building take 47 to 56 characters.
    TextOutput os(56 * mesh.triangles.size() + 64);
    if (!mesh.save(os)) return false;
    text = os.take();
    return true;
}

}  // namespace

bool ObjectBuilt::saveShapes(std::ostream& os) const {
    os << static_cast<unsigned long long>(avatars.size()) << '\n';
    // The kept texts are those of a stream with the default format.
    const bool keep = LineWriter::formatsLike(os);
    for (const auto& [key, avatar] : avatars) {
        os << key << '\n';
        if (avatar->shape == nullptr) {
            if (!avatar->save(os)) return false;
            continue;
        }
        if (!avatar->saveHead(os)) return false;
        std::unique_ptr<Shape> whole;
        if (!keep) {
            if (!savedMesh(key, *avatar, whole).save(os)) return false;
            continue;
        }
        auto kept = savedMeshes.find(key);
        if (kept == savedMeshes.end()) {
            std::string text;
            if (!meshText(savedMesh(key, *avatar, whole), text)) return false;
            kept = savedMeshes.emplace(key, std::move(text)).first;
        }
        os.write(kept->second.data(), static_cast<std::streamsize>(kept->second.size()));
    }
    return !streamFailed(os);
}

const Shape& ObjectBuilt::savedMesh(long long clusterIndex, const Shape3D& avatar,
                                    std::unique_ptr<Shape>& whole) const {
    if (!dropsHiddenFaces(clusterIndex)) return *avatar.shape;
    whole = cellMeshes().build(clusterIndex);
    return *whole;
}

bool ObjectBuilt::save(std::ostream& os) const {
    // A building in the start's colours saves as buildings always did.
    return ISerializable::save(os) && saveShapes(os) && voxels.save(os, savedClusters) &&
           (palette.isStart() || palette.save(os));
}

bool ObjectBuilt::setPaletteColour(unsigned int code, const Vector4D& colour) {
    if (!palette.set(code, colour)) return false;
    ++paletteRevision;
    return true;
}

bool ObjectBuilt::readShapes(std::istream& is, std::map<long long, Shape3D*>& meshes,
                             SavedTexts* texts) const {
    auto fail = [&meshes]() {
        deleteMeshes(meshes);
        return false;
    };
    unsigned long long count = 0;
    if (streamFailed(is >> count)) {
        std::cout << "[ERROR] Loading ObjectBuilt - for stream count of shapes" << std::endl;
        return fail();
    }
    for (unsigned long long n = 0; n < count; ++n) {
        long long key = 0;
        if (streamFailed(is >> key)) {
            std::cout << "[ERROR] Loading ObjectBuilt - for stream key of shape: " << n
                      << std::endl;
            return fail();
        }
        std::string word;
        if (streamFailed(is >> word)) {
            std::cout << "[ERROR] Loading ObjectBuilt - for stream class name of shape: " << n
                      << std::endl;
            return fail();
        }
        if (word != Shape3D::getClassName()) {
            std::cout << "[ERROR] loading shape3D in ObjectBuilt is not consistent for class: "
                      << word << std::endl;
            return fail();
        }
        auto* avatar = new Shape3D();
        avatar->setShape(new Shape());
        if (!avatar->load(is)) {
            delete avatar;
            std::cout << "[ERROR] Loading ObjectBuilt - for shape3D: " << n << std::endl;
            return fail();
        }
        if (streamFailed(is)) {
            delete avatar;
            std::cout << "[ERROR] Loading ObjectBuilt - for stream after actual shape loading: "
                      << n << std::endl;
            return fail();
        }
        // Formatted while the faces are fresh in the cache: the first save after a load then
        // writes what it keeps.
        if (texts != nullptr && !meshText(*avatar->shape, (*texts)[key])) texts->erase(key);
        // A repeated key keeps the later avatar.
        auto [entry, inserted] = meshes.emplace(key, avatar);
        if (!inserted) {
            delete entry->second;
            entry->second = avatar;
        }
    }
    return true;
}

void ObjectBuilt::installShapes(std::map<long long, Shape3D*>& meshes) {
    if (!compound) {
        compound = new Compound3D();
        compound->cullComponents = true;
        compound->indexComponents = true;
    }
    compound->clean();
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
    for (auto& [key, avatar] : meshes) {
        avatar->setShaderProgram(shaderProgram);
        avatars[key] = avatar;
        adoptAvatar(key, avatar);
    }
    meshes.clear();
    avatarCacheValid = false;
    avatarCache = nullptr;
    refreshWithoutUpload();
}

void ObjectBuilt::replaceGrid(Grid& grid, const BuildingPalette& colours, long long blocks,
                              std::unordered_map<long long, std::string> records) {
    std::map<long long, Shape3D*> none;
    installShapes(none);
    swapGrids(voxels, grid);
    savedClusters.clear();
    compactClusters = std::move(records);
    blockCount = blocks;
    if (colours != palette) {
        palette = colours;
        ++paletteRevision;
    }
    makeDrawnMeshes();
    refreshWithoutUpload();
}

bool ObjectBuilt::loadShapes(std::istream& is) {
    std::map<long long, Shape3D*> meshes;
    if (!readShapes(is, meshes)) return false;
    installShapes(meshes);
    return refreshLoaded();
}

bool ObjectBuilt::load(std::istream& is) {
    if (!loadData(is)) return false;
    return refreshLoaded();
}

bool ObjectBuilt::refreshLoaded() {
    if (refreshCompound()) return true;
    std::cout << "[ERROR] in object built, loaded meshes could not be made" << std::endl;
    return false;
}

bool ObjectBuilt::loadData(std::istream& is) {
    // Everything is read aside first: the building changes only once the whole record is sound.
    std::map<long long, Shape3D*> meshes;
    SavedTexts texts;
    if (!readShapes(is, meshes, &texts)) {
        std::cout << "[ERROR] in object built, shapes loading failed" << std::endl;
        return false;
    }
    std::string word;
    is >> word;
    if (word != VoxelBuffer::getClassName()) {
        std::cout << "[ERROR] in object built, class for voxel buffer is not consistent"
                  << std::endl;
        deleteMeshes(meshes);
        return false;
    }
    Grid grid;
    if (!grid.load(is)) {
        std::cout << "[ERROR] in object built, voxel structure loading failed" << std::endl;
        deleteMeshes(meshes);
        return false;
    }
    // Cells are placed and looked up in the grid this building was made with; another grid would
    // load, then refuse edits in its own clusters.
    if (grid.size != voxels.size || grid.clusterSize != voxels.clusterSize) {
        std::cout << "[ERROR] in object built, voxel grid of size " << grid.size
                  << " with clusters of " << grid.clusterSize << " is not the building's ("
                  << voxels.size << ", " << voxels.clusterSize << ")" << std::endl;
        deleteMeshes(meshes);
        return false;
    }
    long long loadedBlocks = 0;
    if (!hasCompleteVoxels(grid, loadedBlocks)) {
        std::cout << "[ERROR] in object built, a voxel has an unknown material" << std::endl;
        deleteMeshes(meshes);
        return false;
    }
    // The palette follows the grid when it is not the start's; anything else there is ignored.
    BuildingPalette colours;
    if (is.good() && (is >> std::ws).peek() == 'B' && (is >> word) &&
        word == BuildingPalette::getClassName() && !colours.load(is)) {
        std::cout << "[ERROR] in object built, palette loading failed" << std::endl;
        deleteMeshes(meshes);
        return false;
    }
    installShapes(meshes);
    savedMeshes = std::move(texts);
    swapGrids(voxels, grid);
    // The first save after a load then writes what it keeps; the grid is complete (checked).
    savedClusters.clear();
    compactClusters.clear();
    if (!voxels.keepTexts(savedClusters)) savedClusters.clear();
    blockCount = loadedBlocks;
    if (colours != palette) {
        palette = colours;
        ++paletteRevision;
    }
    return true;
}

}  // namespace velmur
