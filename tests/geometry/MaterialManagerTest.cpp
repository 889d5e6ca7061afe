/*
 * Tests the MaterialManager singleton: one shared instance, lookups by name and by code, and which
 * materials it deletes. The fixture ends the service before and after each test, so every test
 * starts from a freshly created instance. Materials are heap-allocated by make and handed to the
 * manager.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/Material.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

using namespace velmur;

namespace {

class MaterialManagerTest : public ::testing::Test {
protected:
    // endService sets the static instance to null, so the next getInstance builds an empty manager
    // rather than one left over from a previous test.
    void SetUp() override { MaterialManager::endService(); }
    void TearDown() override { MaterialManager::endService(); }

    // The manager takes the material only when addMaterial returns true. A refused material stays
    // the caller's to delete, as in DuplicateNameIsRefusedAndTheCallerKeepsIt.
    static Material* make(const std::string& name, unsigned int code) {
        auto* m = new MaterialBase(name);
        m->setCode(code);
        return m;
    }
};

TEST_F(MaterialManagerTest, FreshMaterials) {
    Material anonymous;
    EXPECT_EQ(anonymous.getName(), "Name anonymous");
    EXPECT_EQ(anonymous.getCode(), 0u);
    EXPECT_STREQ(anonymous.getInstanceClassName(), "Material");
    MaterialBase base("brick");
    EXPECT_EQ(base.getName(), "brick");
    EXPECT_EQ(base.code, 0u);
    EXPECT_EQ(base.getTexture(), nullptr);
    EXPECT_EQ(base.getShaderProgram(), nullptr);
    EXPECT_STREQ(base.getInstanceClassName(), "MaterialBase");
}

// Both materials use code 2. The code lookup follows the latest add, while both stay reachable by
// name.
TEST_F(MaterialManagerTest, LaterMaterialTakesTheCodeOver) {
    MaterialManager* manager = MaterialManager::getInstance();
    EXPECT_EQ(manager, MaterialManager::getInstance());
    EXPECT_EQ(manager->getMaterialByCode(2), nullptr);

    Material* a = make("A", 2);
    Material* b = make("B", 2);
    ASSERT_TRUE(manager->addMaterial("A", a));
    EXPECT_EQ(manager->getMaterialByCode(2), a);
    ASSERT_TRUE(manager->addMaterial("B", b));
    EXPECT_EQ(manager->getMaterialByCode(2), b);
    EXPECT_EQ(manager->getMaterial("A"), a);
    EXPECT_EQ(manager->getMaterial("B"), b);
    const MaterialManager& constManager = *manager;
    EXPECT_EQ(constManager.getMaterial("A"), a);
    EXPECT_EQ(manager->getMaterial("C"), nullptr);

    // Both are deleted once: the code map does not own them a second time.
    manager->releaseMaterials();
    EXPECT_EQ(manager->getMaterial("A"), nullptr);
    EXPECT_EQ(manager->getMaterialByCode(2), nullptr);
}

// A refused add registers nothing, so code 5 of the second material never enters the code lookup.
TEST_F(MaterialManagerTest, DuplicateNameIsRefusedAndTheCallerKeepsIt) {
    MaterialManager* manager = MaterialManager::getInstance();
    Material* first = make("stone", 1);
    ASSERT_TRUE(manager->addMaterial("stone", first));
    Material* second = make("stone", 5);
    EXPECT_FALSE(manager->addMaterial("stone", second));
    EXPECT_EQ(manager->getMaterial("stone"), first);
    EXPECT_EQ(manager->getMaterialByCode(1), first);
    EXPECT_EQ(manager->getMaterialByCode(5), nullptr);
    delete second;
    // A null material is refused even under an unused name.
    EXPECT_FALSE(manager->addMaterial("void", nullptr));
}

// Ending the service frees its materials. A second call on a null instance does nothing, and the
// instance that getInstance creates afterwards no longer knows "glass".
TEST_F(MaterialManagerTest, EndServiceDeletesTheMaterials) {
    ASSERT_TRUE(MaterialManager::getInstance()->addMaterial("glass", make("glass", 3)));
    MaterialManager::endService();
    EXPECT_EQ(MaterialManager::materialManager, nullptr);
    MaterialManager::endService();  // nothing to end
    EXPECT_EQ(MaterialManager::getInstance()->getMaterial("glass"), nullptr);
}

}  // namespace
