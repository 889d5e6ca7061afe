// Undo and redo of a building's edits: after any sequence of edits, undoing them all gives back
// the very file the building saved before them, and redoing them all the file after them.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "building/EditHistory.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// Each test starts from a size-16 building set up with the block shader program registered, with
// what setup prints silenced.
class EditHistoryTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        auto* program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
        building = std::make_unique<ObjectBuilt>(16);
        building->shaderProgram = program;
        CoutCapture quiet;
        ASSERT_TRUE(building->setup());
    }
    // Avatars go before the building, and the building before the shader service ends.
    void TearDown() override {
        building->releaseAvatars();
        building.reset();
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    std::string saved() const {
        std::ostringstream out;
        EXPECT_TRUE(building->save(out));
        return out.str();
    }
    // Casts the fixture's material c to the MaterialBase pointer that the edit calls take.
    static const MaterialBase* palette(unsigned int c) {
        return static_cast<const MaterialBase*>(material(c));
    }

    // A random edit near the cluster borders at 0 and 16 on every axis: a removal where the
    // cell is taken, else any of the nine blocks in any orientation and material.
    bool randomEdit(std::mt19937& random) {
        // -2 to 1 lies across the border at 0 and 14 to 17 across the one at 16, so many edits
        // land next to a cluster border.
        auto coordinate = [&] {
            const int near[] = {-2, -1, 0, 1, 14, 15, 16, 17};
            return near[random() % 8];
        };
        const int i = coordinate(), j = coordinate(), k = coordinate();
        // A refused edit returns false, and the caller then records no state for it.
        if (building->getVoxel(i, j, k)) return building->removeBlockLocal(i, j, k);
        return building->addBlockLocal(block(random() % 9), i, j, k,
                                       BuildingVoxel::matricesRotation[random() % 24],
                                       palette(random() % 4));
    }

    std::unique_ptr<ObjectBuilt> building;
};

TEST_F(EditHistoryTest, UndoingAllGivesBackTheFileBeforeAndRedoingAllTheFileAfter) {
    CoutCapture quiet;
    // The second seed starts from the building the first one left, with a fresh history.
    for (unsigned int seed : {1u, 2u}) {
        EditHistory history(*building);
        std::mt19937 random(seed);
        const std::string before = saved();
        const long long blocksBefore = building->getBlockCount();
        std::vector<std::string> states = {before};
        for (int n = 0; n < 80; ++n)
            if (randomEdit(random)) states.push_back(saved());
        const std::string after = states.back();
        // One history step for each edit that succeeded.
        ASSERT_EQ(history.stepCount(), states.size() - 1) << "seed " << seed;

        // Every intermediate state on the way back, then on the way forth.
        for (size_t n = states.size() - 1; n > 0; --n) {
            ASSERT_TRUE(history.undo()) << "seed " << seed << " step " << n;
            ASSERT_TRUE(sameText(saved(), states[n - 1]))
                << "seed " << seed << " undo to " << n - 1;
        }
        // Nothing is left to undo once the first state is back.
        EXPECT_FALSE(history.undo());
        EXPECT_EQ(building->getBlockCount(), blocksBefore) << "seed " << seed;
        for (size_t n = 1; n < states.size(); ++n) {
            ASSERT_TRUE(history.redo()) << "seed " << seed << " step " << n;
            ASSERT_TRUE(sameText(saved(), states[n])) << "seed " << seed << " redo to " << n;
        }
        EXPECT_FALSE(history.redo());
        EXPECT_TRUE(sameText(saved(), after));
    }
}

TEST_F(EditHistoryTest, AnEditAfterUndoDropsTheRedoStepsAndStatesAreNamed) {
    EditHistory history(*building);
    std::vector<std::string> lines;
    history.onStep = [&](const std::string& line) { lines.push_back(line); };
    // stateId names the building's state, so an undo to an earlier state gives its id back.
    const unsigned long long start = history.stateId();
    CoutCapture quiet;
    ASSERT_TRUE(
        building->addBlockLocal(block(0), 1, 0, 0, BuildingVoxel::matricesRotation[5], palette(2)));
    const unsigned long long one = history.stateId();
    ASSERT_TRUE(building->removeBlockLocal(0, 0, 0));
    EXPECT_NE(history.stateId(), one);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.stateId(), one);
    ASSERT_TRUE(building->addBlockLocal(block(1), -1, 0, 0, Matrix4D::getI4(), palette(0)));
    EXPECT_FALSE(history.canRedo()) << "the undone removal cannot come back after a new edit";
    ASSERT_TRUE(history.undo());
    ASSERT_TRUE(history.undo());
    // The removal's step was dropped, so two undos take off the new block and then the first one.
    EXPECT_EQ(history.stateId(), start);
    // Each add line gives position, block, orientation index and material code: block 0 at (1, 0,
    // 0) with rotation 5 and palette 2 becomes "add 1 0 0 0 5 2", and the identity is orientation
    // 0.
    EXPECT_EQ(lines, (std::vector<std::string>{"add 1 0 0 0 5 2", "remove 0 0 0", "undo",
                                               "add -1 0 0 1 0 0", "undo", "undo"}));
}

TEST_F(EditHistoryTest, KeptMeshesStayUnderTheLimitOldestStepsFirst) {
    CoutCapture quiet;
    // A limit that holds a few steps of a small cluster, not all of them.
    constexpr size_t limit = 200000;
    EditHistory history(*building, limit);
    // i from 1 to 40 gives x = i % 14 and y = i / 14: cells (1..13, 0), (0..13, 1) and (0..12, 2),
    // all in the origin cluster.
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(
            building->addBlockLocal(block(0), i % 14, i / 14, 0, Matrix4D::getI4(), palette(1)));
    EXPECT_LE(history.bytes(), limit);
    EXPECT_GT(history.stepCount(), 0u);
    EXPECT_LT(history.stepCount(), 40u);
    size_t undone = 0;
    while (history.undo()) ++undone;
    // Undoing does not lower stepCount here, so every kept step was undone.
    EXPECT_EQ(undone, history.stepCount());
    EXPECT_NE(building->getVoxel(1, 0, 0), nullptr) << "the oldest edits can no longer be undone";
}

TEST_F(EditHistoryTest, UndoOfTheFirstBlockOfAClusterRemovesItsMeshAndStore) {
    CoutCapture quiet;
    const std::string before = saved();
    EditHistory history(*building);
    // (-1, 0, 0) opens a cluster that held nothing, so it gets a new mesh and store.
    ASSERT_TRUE(building->addBlockLocal(block(0), -1, 0, 0, Matrix4D::getI4(), palette(0)));
    ASSERT_NE(building->getAvatar(clusterOf({-1, 0, 0})), nullptr);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(building->getAvatar(clusterOf({-1, 0, 0})), nullptr);
    // none: the cluster is forgotten, not kept as an empty store.
    EXPECT_EQ(building->getClusterStore(clusterOf({-1, 0, 0})), ObjectBuilt::ClusterStore::none);
    EXPECT_TRUE(sameText(saved(), before));
}

}  // namespace
