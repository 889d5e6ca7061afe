/*
 * Shared fixtures for the exchange tests. Block records one placed block and can be ordered,
 * compared and printed, so gtest can check and show vectors of blocks. TestBuilding wraps an
 * ObjectBuilt that tests fill with place and read back, sorted, with blocks. TempDirectory gives
 * each test its own scratch folder and deletes it with its content, and readFile loads a written
 * file whole. A TestBuilding is ready to use once constructed, because its constructor sets up the
 * voxel tables and registers the palette materials that place looks up.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "support/CoutCapture.h"

namespace velmur::test {

// A block of a building: cell, catalog id, material code, rotation code.
struct Block {
    int i, j, k;
    // The defaults let a test write {i, j, k} for block 0 in code 0 unrotated, or {i, j, k, block,
    // material} without a rotation.
    unsigned int block = 0;
    unsigned int material = 0;
    unsigned int rotation = 0;
};

inline bool operator<(const Block& a, const Block& b) {
    return std::tie(a.i, a.j, a.k, a.block, a.material, a.rotation) <
           std::tie(b.i, b.j, b.k, b.block, b.material, b.rotation);
}
// Equality is derived from the ordering, so it compares all six fields, cell and content alike.
inline bool operator==(const Block& a, const Block& b) { return !(a < b) && !(b < a); }
inline std::ostream& operator<<(std::ostream& os, const Block& b) {
    return os << "(" << b.i << ", " << b.j << ", " << b.k << ") block " << b.block << " material "
              << b.material << " rotation " << b.rotation;
}

// A building of the editor's grid without GL, its meshes freed with it.
class TestBuilding {
public:
    TestBuilding() {
        BuildingVoxel::init();
        Palette::registerMaterials();
    }
    ~TestBuilding() { object.releaseAvatars(); }
    TestBuilding(const TestBuilding&) = delete;
    TestBuilding& operator=(const TestBuilding&) = delete;

    // Placing stops at the first refused block: ASSERT_TRUE returns from place, not from the test,
    // and earlier blocks stay placed. Each rotation code must index an entry of matricesRotation.
    void place(const std::vector<Block>& blocks) {
        CoutCapture quiet;
        for (const Block& b : blocks) {
            const auto* material = dynamic_cast<const MaterialBase*>(
                MaterialManager::getInstance()->getMaterialByCode(b.material));
            ASSERT_TRUE(object.addBlockLocal(
                BuildingStore::getInstance()->getBuildingBlock(b.block), b.i, b.j, b.k,
                BuildingVoxel::matricesRotation[b.rotation], material))
                << b;
        }
    }
    // The blocks in cell order.
    std::vector<Block> blocks() const {
        std::vector<Block> found;
        BuildingFile::forEachBlock(object, [&found](int i, int j, int k, const BuildingVoxel& v) {
            found.push_back({i, j, k, v.block->id, v.material->getCode(), v.rotationCode});
        });
        // Sorting with operator< makes the result independent of the order forEachBlock visits
        // cells, so expected lists must be written in (i, j, k, block, material, rotation) order.
        std::sort(found.begin(), found.end());
        return found;
    }

    ObjectBuilt object{16};
};

// A fresh directory, removed with its content.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/velmur-exchange-XXXXXX";
        // If mkdtemp fails, path stays empty; otherwise the trailing slash lets file() join names
        // by plain concatenation.
        if (mkdtemp(pattern) != nullptr) path = std::string(pattern) + "/";
    }
    ~TempDirectory() { std::filesystem::remove_all(path); }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    std::string file(const std::string& name) const { return path + name; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            found.push_back(entry.path().filename().string());
        // The names are sorted so a test can compare them with a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string path;
};

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace velmur::test
