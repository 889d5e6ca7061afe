#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <istream>
#include <ostream>
#include <string>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "core/ISerializable.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur::test {

// Materials of codes 0 to 3 and a fresh catalog for each test; both are ended afterwards.
class BuildingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BuildingVoxel::init();
        for (unsigned int code = 0; code < 4; ++code) {
            auto* m = new MaterialBase("material" + std::to_string(code));
            m->setCode(code);
            ASSERT_TRUE(MaterialManager::getInstance()->addMaterial(m->getName(), m));
        }
    }
    void TearDown() override {
        BuildingStore::endService();
        MaterialManager::endService();
    }

    static const BuildingBlock* block(unsigned int id) {
        return BuildingStore::getInstance()->getBuildingBlock(id);
    }
    static const Material* material(unsigned int code) {
        return MaterialManager::getInstance()->getMaterialByCode(code);
    }
    // A voxel as the building tools make them: block, material and orientation set.
    static BuildingVoxel* voxel(unsigned int id, unsigned int code, unsigned int rotation) {
        BuildingVoxel* v = block(id)->createVoxel();
        v->material = material(code);
        v->rotationCode = rotation;
        return v;
    }
};

// A minimal cell type that counts its living instances, to check what the buffers destroy.
class CountedVoxel : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    inline static int alive = 0;

    CountedVoxel() { ++alive; }
    explicit CountedVoxel(int value) : value(value) { ++alive; }
    ~CountedVoxel() override { --alive; }

    void dump() const override { std::cout << "V" << value << " "; }
    [[nodiscard]] bool load(std::istream& is) override { return static_cast<bool>(is >> value); }
    [[nodiscard]] bool save(std::ostream& os) const override {
        return ISerializable::save(os) && (os << value << std::endl);
    }

    int value = 0;
};

inline const char* CountedVoxel::className = "CountedVoxel";

}  // namespace velmur::test
