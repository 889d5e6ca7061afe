/*
 * Tests ObjectBuilt, a voxel building split into clusters of 16 cells per side, where each cluster
 * has its own avatar mesh. The tests cover setup, adding and removing blocks by cell, hidden faces
 * between neighbours, rotation codes, ray picking through the compound, cell scaling, and save and
 * load, including loads that fail and palettes. Every building comes from create(); the fixture
 * keeps it in `buildings` and frees it in TearDown. Most checks either copy a cluster's mesh with
 * meshOf and compare it to placedBlock shapes with sameOrientedFaces, or compare saved text with
 * sameText. Picking tests first call placeLikeTheApplication; pick() then refreshes the compound
 * before every ray.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// A building after setup, its avatars drawn with a registered (never made) program, so that
// they can be saved and loaded without a GL context.
class ObjectBuiltTest : public BuildingFixture {
protected:
    // The base fixture comes first, then the program. The building is made last because create()
    // gives it that program before setup. An ASSERT failure here skips the test body.
    void SetUp() override {
        BuildingFixture::SetUp();
        program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
        building = create();
    }
    // Every building made through create() is freed here, including one that a test replaced in
    // `building`. Each one releases its avatars before delete, and the shader service ends only
    // after all buildings are gone.
    void TearDown() override {
        for (ObjectBuilt* b : buildings) {
            b->releaseAvatars();
            delete b;
        }
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    // The 16 matches the "clusters of 16" that the load errors report for this building.
    ObjectBuilt* create(float scale = 1.0f) {
        auto* b = new ObjectBuilt(16);
        buildings.push_back(b);
        // The program must be set before setup, because the avatars take it from here;
        // SaveThenLoad checks that loaded avatars carry the same program.
        b->shaderProgram = program;
        // The scale is set before setup, so the first cube is already scaled: at 2.0 it spans 0 to
        // 2 on each axis.
        b->voxels.scale = scale;
        // This swallows the "i: ..." line that setup prints for the origin cluster. EXPECT is used
        // instead of ASSERT because this function returns a value.
        CoutCapture quiet;
        EXPECT_TRUE(b->setup());
        return b;
    }

    // Returns a copy, so later edits never change a "before" mesh. A cluster with no avatar, or an
    // avatar with no shape, yields an empty Shape, which is what a new cluster starts from.
    Shape meshOf(long long cluster) {
        Shape3D* avatar = building->getAvatar(cluster);
        return avatar && avatar->shape ? *avatar->shape : Shape();
    }

    // The text starts with the class line "ObjectBuilt". loadData does not read that line, so
    // callers strip it before loading.
    std::string saved(const ObjectBuilt& b) {
        std::ostringstream out;
        EXPECT_TRUE(b.save(out));
        return out.str();
    }

    // Picks the building with a ray as the world does: the nearest hit face of the compound.
    bool pick(const Aim& aim, Triangle& face) {
        // As the tool does after every edit: new avatars take the compound's placement.
        building->refreshWithoutUpload();
        // The hit is the nearest face along the ray over all avatars of the compound, in world
        // coordinates.
        return building->compound->getIntersectingLine(aim.origin, aim.direction, face);
    }

    // Both helpers look up the same material. `code` gives the Material to compare with voxel and
    // triangle materials; `palette` casts it to the MaterialBase that the add calls take.
    static const Material* code(unsigned int c) { return material(c); }
    static const MaterialBase* palette(unsigned int c) {
        return static_cast<const MaterialBase*>(material(c));
    }

    // Registered but never built; it is shared by every building the fixture makes.
    ShaderProgramBase* program = nullptr;
    ObjectBuilt* building = nullptr;
    // Owns every building from create() until TearDown.
    std::vector<ObjectBuilt*> buildings;
    // Passed as the rotation for "no turn"; it matches rotation code 0.
    const Matrix4D identity = Matrix4D::getI4();
};

// The nested capture inside create() swallows the first setup's line, so `cap` holds only the line
// from another.setup().
TEST_F(ObjectBuiltTest, SetupPlacesOneCubeInTheOriginCluster) {
    CoutCapture cap;
    ObjectBuilt* fresh = create();
    (void)fresh;
    // A stack building outside `buildings`, so it must release its avatars by hand before it goes
    // out of scope.
    ObjectBuilt another(16);
    another.shaderProgram = program;
    ASSERT_TRUE(another.setup());
    // The first number is the cluster index plus 128 and the second is the index itself; for
    // cluster 0 that gives "i: 128 i: 0".
    EXPECT_EQ(cap.str(), "i: 128 i: 0\n");
    another.releaseAvatars();

    const BuildingVoxel* voxel = building->getVoxel(0, 0, 0);
    ASSERT_NE(voxel, nullptr);
    EXPECT_EQ(voxel->block->id, 0u);
    EXPECT_EQ(voxel->material->getCode(), 0u);
    EXPECT_EQ(voxel->rotationCode, 0u);
    // Setup makes exactly one dense buffer, keyed by the origin cluster.
    ASSERT_EQ(building->voxels.denseBuffers.size(), 1u);
    EXPECT_EQ(building->voxels.denseBuffers.begin()->first, originCluster);

    ASSERT_EQ(building->avatars.size(), 1u);
    Shape3D* avatar = building->avatars.begin()->second;
    EXPECT_EQ(building->avatars.begin()->first, originCluster);
    // An avatar starts at its cluster's corner, and cluster 0's corner is the origin.
    EXPECT_EQ(avatar->matrixObject->getPosition(), Vector4D(0, 0, 0, 1));
    EXPECT_TRUE(
        sameOrientedFaces(*avatar->shape, placedBlock(*building, block(0), {0, 0, 0}, code(0))));
}

// Cluster coordinates are the floor of cell / 16. For example, {-16, -17, -1} gives (-1, -2, -1),
// and {2047, -2048, 100} gives (127, -128, 6).
TEST_F(ObjectBuiltTest, AddAndRemoveByCellEditTheMeshOfTheCellsCluster) {
    struct Case {
        const char* name;
        Cell cell;
        int clusterI, clusterJ, clusterK;  // cluster coordinates of the cell
        bool newCluster;
    } cases[] = {
        {"same cluster", {3, 0, 7}, 0, 0, 0, false},
        {"cluster's last cell", {15, 15, 15}, 0, 0, 0, false},
        {"next cluster", {16, 0, 0}, 1, 0, 0, true},
        {"minus one", {-1, 0, 0}, -1, 0, 0, true},
        {"negative corner", {-16, -17, -1}, -1, -2, -1, true},
        {"grid corners", {2047, -2048, 100}, 127, -128, 6, true},
    };
    // Each case removes its block again, so the grid ends as it started, apart from the new
    // clusters, which keep their avatars.
    for (const Case& c : cases) {
        const long long cluster = clusterOf(c.cell);
        const Shape before = meshOf(cluster);
        CoutCapture cap;
        ASSERT_TRUE(
            building->addBlockLocal(block(2), c.cell.i, c.cell.j, c.cell.k, identity, palette(1)))
            << "case " << c.name;
        if (c.newCluster) {
            // Only a new cluster prints. For "minus one", clusterI is -1, so q is 127 and the line
            // reads "i: 127 i: -1"; the avatar then stands at 16 times the cluster coordinates,
            // e.g. (-16, 0, 0).
            const int q = c.clusterI + 128;
            EXPECT_EQ(cap.str(),
                      "i: " + std::to_string(q) + " i: " + std::to_string(c.clusterI) + "\n")
                << "case " << c.name;
            // Until the compound's next refresh the avatar stands at its cluster's corner.
            EXPECT_EQ(building->getAvatar(cluster)->matrixObject->getPosition(),
                      Vector4D(16.0f * c.clusterI, 16.0f * c.clusterJ, 16.0f * c.clusterK, 1.0f))
                << "case " << c.name;
        } else {
            // An existing cluster is edited silently.
            EXPECT_EQ(cap.str(), "") << "case " << c.name;
        }
        const BuildingVoxel* voxel = building->getVoxel(c.cell.i, c.cell.j, c.cell.k);
        ASSERT_NE(voxel, nullptr) << "case " << c.name;
        EXPECT_EQ(voxel->block, block(2)) << "case " << c.name;
        EXPECT_EQ(voxel->material, code(1)) << "case " << c.name;
        // None of the case cells touches the origin cube, so no face is hidden. The expected mesh
        // is the old mesh plus every triangle of the placed block.
        Shape expected(before);
        for (Triangle* t : placedBlock(*building, block(2), c.cell, code(1)).triangles)
            expected.addTriangle(new Triangle(*t));
        EXPECT_TRUE(sameOrientedFaces(meshOf(cluster), expected)) << "case " << c.name;

        // Removing the block must give back the old mesh exactly, with the same face orientation.
        ASSERT_TRUE(building->removeBlockLocal(c.cell.i, c.cell.j, c.cell.k)) << "case " << c.name;
        EXPECT_EQ(building->getVoxel(c.cell.i, c.cell.j, c.cell.k), nullptr) << "case " << c.name;
        EXPECT_TRUE(sameOrientedFaces(meshOf(cluster), before)) << "case " << c.name;
        // The emptied cluster keeps its avatar, with an empty mesh.
        EXPECT_NE(building->getAvatar(cluster), nullptr) << "case " << c.name;
    }
}

// Two unit cubes side by side in one cluster lose their shared face.
TEST_F(ObjectBuiltTest, TouchingBlocksOfOneClusterShareNoFace) {
    const Shape single = meshOf(originCluster);
    ASSERT_TRUE(building->addBlockLocal(block(0), 1, 0, 0, identity, palette(0)));
    const Shape pair = meshOf(originCluster);
    // 12 triangles per cube, minus 2 for each side of the shared face: 24 - 4 = 20.
    EXPECT_EQ(pair.triangles.size(), 20u);
    // A triangle with all three points on x = 1 would be part of the hidden face between the
    // cubes.
    for (const Triangle* t : pair.triangles)
        EXPECT_FALSE(t->points[0]->x == 1.0f && t->points[1]->x == 1.0f && t->points[2]->x == 1.0f)
            << "an inner face is left at x = 1";

    // The face between them comes back, facing out of the cube that stays.
    ASSERT_TRUE(building->removeBlockLocal(1, 0, 0));
    // The restored +x face must point outward from the cube at the origin, not inward toward the
    // removed one.
    EXPECT_TRUE(sameOrientedFaces(meshOf(originCluster), single));

    // Across a cluster border each cluster keeps its own full cube.
    CoutCapture quiet;
    // Cell -1 lies in cluster (-1, 0, 0). Faces are only hidden within one cluster, so both cubes
    // keep all 12 triangles.
    ASSERT_TRUE(building->addBlockLocal(block(0), -1, 0, 0, identity, palette(0)));
    EXPECT_TRUE(sameOrientedFaces(meshOf(originCluster), single));
    EXPECT_EQ(meshOf(clusterOf({-1, 0, 0})).triangles.size(), 12u);
}

// When a removal uncovers a face, the face's material comes from the block it belongs to, not from
// the neighbour that covered it.
TEST_F(ObjectBuiltTest, AFaceUncoveredByARemovalKeepsItsBlocksMaterial) {
    // The cube of material 0 at the origin; a wedge of material 1 on top hides its top face, a
    // cube of material 2 beside it hides its +x face.
    const Shape single = meshOf(originCluster);
    // The wedge sits on top of the origin cube, in cell (0, 1, 0).
    ASSERT_TRUE(building->addBlockLocal(block(1), 0, 1, 0, identity, palette(1)));
    ASSERT_TRUE(building->addBlockLocal(block(0), 1, 0, 0, identity, palette(2)));
    // Removing the material-2 cube uncovers the origin cube's +x face.
    ASSERT_TRUE(building->removeBlockLocal(1, 0, 0));
    int sideFaces = 0;
    for (const Triangle* t : meshOf(originCluster).triangles) {
        Vector4D low, high;
        t->getLimits(low, high);
        // Triangles lying in the plane x = 1 at or below y = 1 belong to the origin cube's +x
        // face; any wedge face in that plane lies higher.
        if (low.x == 1.0f && high.x == 1.0f && high.y <= 1.0f) {
            ++sideFaces;
            EXPECT_EQ(t->material, code(0));
        }
    }
    // The square face is made of exactly two triangles.
    EXPECT_EQ(sideFaces, 2);
    // Removing the wedge brings back the top face, so the mesh equals the single cube again.
    ASSERT_TRUE(building->removeBlockLocal(0, 1, 0));
    EXPECT_TRUE(sameOrientedFaces(meshOf(originCluster), single));
}

// Each rejected edit returns false and leaves the avatars, the buffers and the saved text
// unchanged.
TEST_F(ObjectBuiltTest, EditsThatCannotBeMadeChangeNothing) {
    // Serves as the reference for every case below.
    const std::string before = saved(*building);
    struct Case {
        const char* name;
        bool add;
        Cell cell;
        const char* output;
    } cases[] = {
        {"add to a taken cell", true, {0, 0, 0}, ""},
        {"remove from an empty cell", false, {1, 0, 0}, ""},
        {"remove from a cluster never made", false, {100, -100, 40}, ""},
        {"add beyond i", true, {2048, 0, 0}, "[Error voxel sparse exceeded from i]\n"},
        {"add beyond j", true, {0, -2049, 0}, "[Error voxel sparse exceeded from j]\n"},
        {"remove beyond k", false, {0, 0, 4096}, "[Error voxel sparse exceeded from k]\n"},
    };
    // Cells out of range print an error that names the first axis out of range; cells in range
    // that are taken, empty or in a cluster never made fail silently. A failed removal in a
    // cluster never made creates no buffer and no avatar.
    for (const Case& c : cases) {
        CoutCapture cap;
        const bool done = c.add ? building->addBlockLocal(block(0), c.cell.i, c.cell.j, c.cell.k,
                                                          identity, palette(0))
                                : building->removeBlockLocal(c.cell.i, c.cell.j, c.cell.k);
        EXPECT_FALSE(done) << "case " << c.name;
        EXPECT_EQ(cap.str(), c.output) << "case " << c.name;
        // Still only the origin cluster: no case creates a cluster.
        EXPECT_EQ(building->avatars.size(), 1u) << "case " << c.name;
        EXPECT_EQ(building->voxels.denseBuffers.size(), 1u) << "case " << c.name;
        EXPECT_TRUE(sameText(saved(*building), before)) << "case " << c.name;
    }
}

// A null catalog block and a null material are each rejected with the same message, one line per
// call.
TEST_F(ObjectBuiltTest, ABlockNeedsACatalogBlockAndAMaterial) {
    CoutCapture cap;
    EXPECT_FALSE(building->addBlockLocal(nullptr, 1, 0, 0, identity, palette(0)));
    EXPECT_FALSE(building->addBlockLocal(block(0), 1, 0, 0, identity, nullptr));
    EXPECT_EQ(cap.lines(), std::vector<std::string>(2,
                                                    "[ERROR] in object built, a block needs a "
                                                    "catalog block and a material"));
    // Neither call placed anything.
    EXPECT_EQ(building->getVoxel(1, 0, 0), nullptr);
}

// The rotation matrix is matched against BuildingVoxel::matricesRotation, and the stored
// rotationCode is the index of the matching entry.
TEST_F(ObjectBuiltTest, TheRotationPicksTheOrientationOfTheBlock) {
    Matrix4D scaled = Matrix4D::getI4();
    scaled.enlarge(2.0f);
    Matrix4D turnedAndMoved = BuildingVoxel::matricesRotation[5];
    // Entry 5 with a translation of (4, 5, 6) still gives code 5, because only the rotation part
    // is compared.
    turnedAndMoved.setPosition(4.0f, 5.0f, 6.0f);
    struct Case {
        const char* name;
        Matrix4D rotation;
        unsigned int code;
        const char* output;
    } cases[] = {
        {"identity", Matrix4D::getI4(), 0, ""},
        {"table entry 17", BuildingVoxel::matricesRotation[17], 17, ""},
        {"translation ignored", turnedAndMoved, 5, ""},
        {"scaled", scaled, 0, "[Error] Add Voxel rotation matrix is not consistent\n"},
    };
    // The "scaled" case matches no table entry. The add still succeeds, but it prints an error and
    // stores code 0.
    for (const Case& c : cases) {
        const Shape before = meshOf(originCluster);
        CoutCapture cap;
        ASSERT_TRUE(building->addBlockLocal(block(1), 5, 5, 5, c.rotation, palette(0)))
            << "case " << c.name;
        EXPECT_EQ(cap.str(), c.output) << "case " << c.name;
        EXPECT_EQ(building->getVoxel(5, 5, 5)->rotationCode, c.code) << "case " << c.name;
        // Every triangle of the block placed with the expected code must be in the mesh; the mesh
        // also holds the origin cube, so only inclusion is checked.
        for (const Triangle* t :
             placedBlock(*building, block(1), {5, 5, 5}, code(0), c.code).triangles)
            EXPECT_TRUE(meshOf(originCluster).hasTriangle(*t)) << "case " << c.name;
        // Removing the block returns the mesh to its state before the case, ready for the next
        // case.
        ASSERT_TRUE(building->removeBlockLocal(5, 5, 5)) << "case " << c.name;
        EXPECT_TRUE(sameOrientedFaces(meshOf(originCluster), before)) << "case " << c.name;
    }
}

// getVoxelBase returns the cell the face belongs to, which lies on the side opposite the normal. A
// point at y = 1 with normal +y is the top of cell 0; a point at x = 0 with normal +x is the +x
// face of cell -1.
TEST_F(ObjectBuiltTest, AFaceBelongsToTheCellBehindIt) {
    struct Case {
        const char* name;
        Vector4D point, normal, base;
    } cases[] = {
        {"top of cell 0", {0.3f, 1.0f, 0.6f, 1}, {0, 1, 0, 0}, {0, 0, 0, 1}},
        {"bottom of cell 0", {0.3f, 0.0f, 0.6f, 1}, {0, -1, 0, 0}, {0, 0, 0, 1}},
        {"+x face of cell -1", {0.0f, 0.5f, 0.5f, 1}, {1, 0, 0, 0}, {-1, 0, 0, 1}},
        {"-z face of cell -3", {-2.5f, 0.5f, -3.0f, 1}, {0, 0, -1, 0}, {-3, 0, -3, 1}},
        {"rounded just above the plane",
         {700.4f, 12.00006f, -5.5f, 1},
         {0, 1, 0, 0},
         {700, 11, -6, 1}},
        {"rounded just below the plane",
         {-1500.2f, 8.7f, 1999.99985f, 1},
         {0, 0, -1, 0},
         {-1501, 8, 2000, 1}},
        {"inside the cell", {4.1f, 0.5f, 0.5f, 1}, {1, 0, 0, 0}, {4, 0, 0, 1}},
        {"slanted face", {2.5f, 0.5f, 0.5f, 1}, {0, 0, 1, 0}, {2, 0, 0, 1}},
    };
    // A coordinate a tiny distance off a cell plane counts as on it: 12.00006 with normal +y gives
    // cell 11, and 1999.99985 with normal -z gives cell 2000. The other coordinates are floored,
    // so -5.5 becomes -6 and -1500.2 becomes -1501.
    for (const Case& c : cases) {
        Vector4D base;
        building->getVoxelBase(c.point, c.normal, base);
        EXPECT_EQ(base, c.base) << "case " << c.name;
    }
}

// Each face of a cube, picked through the tilted building, gives the neighbour across it; the
// same ray then meets the new block and removes it.
TEST_F(ObjectBuiltTest, EachPickedFaceOfACubeGivesTheNeighbourAcrossIt) {
    // The six outward axes, in the same order as axisNames.
    const Vector4D axes[] = {Vector4D(1, 0, 0, 0),  Vector4D(-1, 0, 0, 0), Vector4D(0, 1, 0, 0),
                             Vector4D(0, -1, 0, 0), Vector4D(0, 0, 1, 0),  Vector4D(0, 0, -1, 0)};
    const char* axisNames[] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    // One cube in the origin cluster and five spread over other clusters, the last near the grid's
    // far corner.
    const Cell cubes[] = {{0, 0, 0},      {-1, -1, -1},      {17, -3, 5},
                          {100, 40, -60}, {1000, -700, 300}, {2040, -2047, 1500}};
    {
        CoutCapture quiet;
        ASSERT_TRUE(building->addBlockLocal(block(0), -1, -1, -1, identity, palette(0)));
        ASSERT_TRUE(building->addBlockLocal(block(0), 17, -3, 5, identity, palette(0)));
        ASSERT_TRUE(building->addBlockLocal(block(0), 100, 40, -60, identity, palette(0)));
        ASSERT_TRUE(building->addBlockLocal(block(0), 1000, -700, 300, identity, palette(0)));
        ASSERT_TRUE(building->addBlockLocal(block(0), 2040, -2047, 1500, identity, palette(0)));
    }
    // Tilts the building as the application does, so the rays are not aligned with the grid in
    // world space.
    placeLikeTheApplication(*building);
    for (const Cell& cube : cubes) {
        for (int a = 0; a < 6; ++a) {
            const std::string name = std::to_string(cube.i) + "," + std::to_string(cube.j) + "," +
                                     std::to_string(cube.k) + " " + axisNames[a];
            const Vector4D& axis = axes[a];
            // The neighbour across the face, e.g. cube (17, -3, 5) with -z gives (17, -3, 4). It
            // may lie in another cluster.
            const Cell next = {cube.i + int(axis.x), cube.j + int(axis.y), cube.k + int(axis.z)};
            const Shape before = meshOf(clusterOf(cube));
            // aimAtFace builds a ray in world space that meets the chosen face of the cube.
            const Aim aim = aimAtFace(*building, cube, axis);
            Triangle face;
            ASSERT_TRUE(pick(aim, face)) << "case " << name;
            Vector4D base, normal;
            // canChangeVoxel turns the picked world face back into a cell and an axis; the base is
            // the picked cube and the normal is the face's axis.
            ASSERT_TRUE(building->canChangeVoxel(face, aim.origin, aim.direction, base, normal))
                << "case " << name;
            EXPECT_EQ(base, Vector4D(cube.i, cube.j, cube.k, 1)) << "case " << name;
            EXPECT_EQ(normal, axis) << "case " << name;

            // Adding a block in a new cluster prints that cluster's line, which is silenced here.
            CoutCapture quiet;
            ASSERT_TRUE(
                building->addBlock(block(0), identity, face, aim.origin, aim.direction, palette(2)))
                << "case " << name;
            ASSERT_NE(building->getVoxel(next.i, next.j, next.k), nullptr) << "case " << name;
            EXPECT_EQ(building->getVoxel(next.i, next.j, next.k)->material, code(2))
                << "case " << name;
            // Picking the new block's outer face with the same ray removes the new block.
            Triangle outer;
            // The new block is now nearer along the same ray, so the pick meets its outer face
            // first.
            ASSERT_TRUE(pick(aim, outer)) << "case " << name;
            ASSERT_TRUE(building->removeBlock(outer, aim.origin, aim.direction)) << "case " << name;
            EXPECT_EQ(building->getVoxel(next.i, next.j, next.k), nullptr) << "case " << name;
            EXPECT_NE(building->getVoxel(cube.i, cube.j, cube.k), nullptr) << "case " << name;
            // Removing the neighbour restores the cube's cluster mesh; within one cluster this
            // brings back the face that the neighbour hid.
            EXPECT_TRUE(sameOrientedFaces(meshOf(clusterOf(cube)), before)) << "case " << name;
        }
    }
}

// The face and cell a pick finds through the grid of the avatars, their own grids and the ray's
// walk are those of the scan of every face and of the probe cube, on random rays through random
// blocks of every kind spread over eight clusters, in the application's tilted placement.
TEST_F(ObjectBuiltTest, PicksMatchTheScanOfEveryFaceAndTheProbeCube) {
    // Fixed seeds keep every run on the same blocks and rays.
    std::mt19937 random(11);
    auto uniform = [&random](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    // The same building, picked by the scan of every face in the second part.
    ObjectBuilt* scanned = create();
    // The number of catalog blocks; block kinds are drawn from all of them.
    const auto kinds = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
    {
        CoutCapture quiet;
        // Cells run from -6 to 5 on each axis. The two halves of each axis fall into different
        // clusters, giving eight clusters. An add to a taken cell fails, which is ignored, and
        // both buildings get the same calls in the same order.
        for (int n = 0; n < 300; ++n) {
            const int i = static_cast<int>(random() % 12) - 6,
                      j = static_cast<int>(random() % 12) - 6,
                      k = static_cast<int>(random() % 12) - 6;
            const unsigned int kind = random() % kinds, turn = random() % 24, colour = random() % 3;
            for (ObjectBuilt* b : {building, scanned})
                (void)b->addBlockLocal(block(kind), i, j, k, BuildingVoxel::matricesRotation[turn],
                                       palette(colour));
        }
    }
    placeLikeTheApplication(*building);
    placeLikeTheApplication(*scanned);
    // New avatars take the compound's placement only after a refresh.
    building->refreshWithoutUpload();
    const Matrix4D& place = *building->compound->matrixObject;
    Matrix4D inverse;
    // Maps world points and directions back into the building's own coordinates.
    ASSERT_TRUE(place.invert(inverse));
    // With `true`, picking uses the avatars' cell grids and the compound's index. With `false`,
    // the pick cell size is 0 and the index is off, so every face is tested.
    auto scanAll = [&](bool grid) {
        for (auto& [key, avatar] : building->avatars) avatar->setPickCellSize(grid ? 1.0f : 0.0f);
        building->compound->indexComponents = grid;
    };
    int hits = 0;
    for (int n = 0; n < 2000; ++n) {
        const Vector4D target(uniform(-6, 6), uniform(-6, 6), uniform(-6, 6), 1);
        Vector4D from(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 0);
        // Every tenth ray starts 0.1 to 2 units from its target, which can be among the blocks;
        // the others start 8 to 30 units away.
        from.normalize3D();
        // Mostly from outside the blocks, now and then from among them.
        from = target + from * (n % 10 == 0 ? uniform(0.1f, 2.0f) : uniform(8.0f, 30.0f));
        from.w = 1;
        // The ray is built in building space and then carried into world space by the placement.
        const Vector4D origin = place * from;
        Vector4D direction = place * (target - from);
        direction.normalize3D();
        const std::string name = "ray " + std::to_string(n);

        Triangle viaGrid, viaScan;
        scanAll(true);
        const bool hit = building->compound->getIntersectingLine(origin, direction, viaGrid);
        scanAll(false);
        // Both methods must agree on whether the ray hits; on a hit, the triangle's vertices must
        // match exactly, not within a tolerance.
        ASSERT_EQ(building->compound->getIntersectingLine(origin, direction, viaScan), hit)
            << "case " << name;
        if (!hit) continue;
        ++hits;
        for (int c = 0; c < 3; ++c) {
            const Vector4D &a = *viaGrid.points[c], &b = *viaScan.points[c];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "case " << name;
        }

        // The cell and entering face as the probe cube gives them.
        Vector4D faceNormal = viaScan.getNormal();
        // The face normal and centre go back to building space, so their main axis and the cell
        // found match the grid.
        faceNormal *= inverse;
        Vector4D centre = viaScan.getIsoBaryCenter();
        centre *= inverse;
        Vector4D probeBase, probeNormal, base, normal;
        // The probe's cell is the one behind the hit face, as in AFaceBelongsToTheCellBehindIt.
        building->getVoxelBase(centre, faceNormal.getMainAxis(), probeBase);
        building->createCubeVoxel();
        Matrix4D cell = Matrix4D::getI4();
        cell.setPosition(probeBase.x, probeBase.y, probeBase.z);
        // Moves the probe cube onto that cell before intersecting the ray with it.
        building->cubeVoxel.transform(cell);
        Triangle entered;
        const bool probed =
            building->cubeVoxel.getIntersectingLine(inverse * origin, inverse * direction, entered);
        if (probed) probeNormal = entered.getNormal().getMainAxis();
        // canChangeVoxel must succeed exactly when the ray enters the probe cube. The base is
        // compared even when neither succeeds.
        ASSERT_EQ(building->canChangeVoxel(viaScan, origin, direction, base, normal), probed)
            << "case " << name;
        EXPECT_EQ(base, probeBase) << "case " << name;
        if (probed) {
            EXPECT_EQ(normal, probeNormal) << "case " << name;
        }
    }
    // More than half of the 2000 rays must hit, so the comparisons above are not vacuous.
    EXPECT_GT(hits, 1000);

    // After edits that grow and shrink the clusters, the grid of clusters and the grids of the
    // avatars, which follow each edit rather than being built anew, still agree with the scan of
    // every face of a building that made the same edits; the limits read from the avatars' grids
    // are those of their faces.
    scanAll(true);
    // Cells now run from -8 to 7, so edits create and empty clusters beyond the first eight.
    for (int n = 0; n < 150; ++n) {
        const int i = static_cast<int>(random() % 16) - 8, j = static_cast<int>(random() % 16) - 8,
                  k = static_cast<int>(random() % 16) - 8;
        const unsigned int kind = random() % kinds, turn = random() % 24, colour = random() % 3;
        for (ObjectBuilt* b : {building, scanned}) {
            CoutCapture quiet;
            // Each edit toggles a cell: it removes the block if there is one, otherwise it adds
            // one.
            if (!b->removeBlockLocal(i, j, k))
                (void)b->addBlockLocal(block(kind), i, j, k, BuildingVoxel::matricesRotation[turn],
                                       palette(colour));
            // Refreshing after every edit keeps both compounds placed as the editor keeps them.
            b->refreshWithoutUpload();
        }
        // Edits can create new avatars, so the scanned building's grids are turned off again after
        // every edit.
        for (auto& [key, avatar] : scanned->avatars) avatar->setPickCellSize(0.0f);
        scanned->compound->indexComponents = false;
        for (const auto& [key, avatar] : building->avatars) {
            Vector4D low, high;
            // Avatars with no mesh or no limits are skipped. For the others, the limits kept with
            // each edit must equal those read from the faces.
            if (!avatar->shape || !avatar->shape->getLimits(low, high)) continue;
            ASSERT_TRUE(avatar->limitMin.x == low.x && avatar->limitMin.y == low.y &&
                        avatar->limitMin.z == low.z && avatar->limitMax.x == high.x &&
                        avatar->limitMax.y == high.y && avatar->limitMax.z == high.z)
                << "edit " << n << " cluster " << key;
        }
        // Twenty rays per edit, all from outside, from 8 to 30 units away.
        for (int ray = 0; ray < 20; ++ray) {
            const Vector4D target(uniform(-8, 8), uniform(-8, 8), uniform(-8, 8), 1);
            Vector4D from(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 0);
            from.normalize3D();
            from = target + from * uniform(8.0f, 30.0f);
            from.w = 1;
            const Vector4D origin = place * from;
            Vector4D direction = place * (target - from);
            direction.normalize3D();
            Triangle viaGrid, viaScan;
            const bool hit = building->compound->getIntersectingLine(origin, direction, viaGrid);
            ASSERT_EQ(scanned->compound->getIntersectingLine(origin, direction, viaScan), hit)
                << "edit " << n << " ray " << ray;
            if (!hit) continue;
            for (int c = 0; c < 3; ++c) {
                const Vector4D &a = *viaGrid.points[c], &b = *viaScan.points[c];
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z)
                    << "edit " << n << " ray " << ray;
            }
        }
    }
}

// The ray hits a curved face or a thin post, yet the add lands in the neighbour across the
// matching face of the block's cell.
TEST_F(ObjectBuiltTest, APickOnARoundOrThinBlockGivesAFaceOfItsCell) {
    {
        CoutCapture quiet;
        ASSERT_TRUE(building->addBlockLocal(block(5), 0, 1, 0, identity, palette(0)));  // sphere
        ASSERT_TRUE(building->addBlockLocal(block(7), 4, 0, 0, identity, palette(0)));  // rod
    }
    placeLikeTheApplication(*building);
    struct Case {
        const char* name;
        Cell cell;
        Vector4D axis;
        float reach;  // how far from the cell centre the ray aims, along the axis
        Cell added;
    } cases[] = {
        {"sphere top", {0, 1, 0}, Vector4D(0, 1, 0, 0), 0.5f, {0, 2, 0}},
        {"sphere side", {0, 1, 0}, Vector4D(1, 0, 0, 0), 0.5f, {1, 1, 0}},
        {"sphere front", {0, 1, 0}, Vector4D(0, 0, 1, 0), 0.5f, {0, 1, 1}},
        {"rod top", {4, 0, 0}, Vector4D(0, 1, 0, 0), 0.5f, {4, 1, 0}},
    };
    for (const Case& c : cases) {
        // Aim at the block itself: the rod stands in its cell's corner.
        const bool rod = c.cell.i == 4;
        // The sphere is aimed at its cell centre, and the rod at 0.05 from the cell's low corner
        // in x and z.
        Vector4D centre(c.cell.i + (rod ? 0.05f : 0.5f), c.cell.j + 0.5f,
                        c.cell.k + (rod ? 0.05f : 0.5f), 1.0f);
        const Vector4D target = centre + c.axis * c.reach;
        // The ray starts 3 units out along the axis, and the small offset tilts it slightly off
        // the axis.
        const Vector4D from = target + c.axis * 3.0f + Vector4D(0.01f, 0.02f, 0.015f, 0.0f);
        const Matrix4D& m = *building->compound->matrixObject;
        Aim aim{m * from, m * (target - from)};
        // The direction is a difference of points, which is then placed; w is reset to 0 before
        // normalizing.
        aim.direction.w = 0.0f;
        aim.direction.normalize3D();
        Triangle face;
        ASSERT_TRUE(pick(aim, face)) << "case " << c.name;
        CoutCapture quiet;
        ASSERT_TRUE(
            building->addBlock(block(0), identity, face, aim.origin, aim.direction, palette(0)))
            << "case " << c.name;
        // The add goes to the cell listed for the case, e.g. (0, 2, 0) above the sphere.
        EXPECT_NE(building->getVoxel(c.added.i, c.added.j, c.added.k), nullptr)
            << "case " << c.name;
        // Removing the added block keeps the cases independent.
        ASSERT_TRUE(building->removeBlockLocal(c.added.i, c.added.j, c.added.k));
    }
}

TEST_F(ObjectBuiltTest, TheCellSizeScalesPlacementAndPicking) {
    // The building from SetUp stays in `buildings` and is still freed in TearDown.
    building = create(2.0f);
    Vector4D low, high;
    ASSERT_TRUE(meshOf(originCluster).getLimits(low, high));
    // With a cell size of 2, the setup cube spans 0 to 2.
    EXPECT_EQ(low, Vector4D(0, 0, 0, 1));
    EXPECT_EQ(high, Vector4D(2, 2, 2, 1));

    ASSERT_TRUE(building->addBlockLocal(block(6), 1, 0, 0, identity, palette(0)));  // post
    Shape post = placedBlock(*building, block(6), {1, 0, 0}, code(0));
    ASSERT_TRUE(post.getLimits(low, high));
    EXPECT_EQ(low, Vector4D(2, 0, 0, 1));
    // The post in cell 1 starts at x = 2 and fills 2 to 3 in x, 0 to 1 in y and 0 to 2 in z.
    EXPECT_EQ(high, Vector4D(3, 1, 2, 1));

    placeLikeTheApplication(*building);
    const Aim aim = aimAtFace(*building, {0, 0, 0}, Vector4D(0, 0, 1, 0));
    Triangle face;
    ASSERT_TRUE(pick(aim, face));
    Vector4D base, normal;
    ASSERT_TRUE(building->canChangeVoxel(face, aim.origin, aim.direction, base, normal));
    EXPECT_EQ(base, Vector4D(0, 0, 0, 1));
    // The returned normal has the length of one cell: 2 here.
    EXPECT_EQ(normal, Vector4D(0, 0, 2, 0));
    ASSERT_TRUE(
        building->addBlock(block(0), identity, face, aim.origin, aim.direction, palette(0)));
    // The add still goes to the neighbouring cell index, (0, 0, 1), not to a world position.
    EXPECT_NE(building->getVoxel(0, 0, 1), nullptr);
}

// ---- storage ----

std::vector<std::string> splitLines(const std::string& text) {
    // Lines are split without their line endings, and no empty line is added at the end.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(ObjectBuiltTest, SavedBuildingAfterSetup) {
    const std::vector<std::string> lines = splitLines(saved(*building));
    // Avatars: count, key, then the avatar's own record.
    const std::vector<std::string> head = {"ObjectBuilt", "1", "8421504", "Shape3D", "1"};
    // The head is the class line, the avatar count, the origin cluster's key, and the avatar's
    // class and first field.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Multi"), lines.end());

    auto grid = std::find(lines.begin(), lines.end(), "VoxelBuffer");
    ASSERT_NE(grid, lines.end());
    // The grid record: size 128, then the origin cluster's key and its own 16-cell buffer, holding
    // the voxel with block 0, material 0 and rotation 0.
    std::vector<std::string> expected = {
        "VoxelBuffer", "128",           "1",           "1",  "0", "0", "0", "0", "16",
        "1",           "8421504",       "VoxelBuffer", "16", "1", "0", "0", "0", "0",
        "0",           "BuildingVoxel", "0",           "0",  "0"};
    // A cluster holds 16^3 = 4096 cells; the origin voxel is written first and the other 4095
    // cells are written as "No".
    expected.insert(expected.end(), 4095, "No");
    EXPECT_EQ(std::vector<std::string>(grid, lines.end()), expected);
}

// Three avatars are expected after these edits: the origin cluster, the sphere's cluster and the
// cluster of cell (40, 0, 0).
TEST_F(ObjectBuiltTest, SaveThenLoadReproducesVoxelsAndAvatars) {
    {
        CoutCapture quiet;
        ASSERT_TRUE(building->addBlockLocal(block(1), 1, 0, 0, BuildingVoxel::matricesRotation[9],
                                            palette(1)));
        ASSERT_TRUE(building->addBlockLocal(block(5), -3, 20, -40, identity, palette(2)));
        ASSERT_TRUE(building->addBlockLocal(block(8), 40, 0, 0, identity, palette(0)));
        // The cluster keeps its avatar after its only block is removed.
        ASSERT_TRUE(building->removeBlockLocal(40, 0, 0));  // leaves an avatar with no mesh
    }
    placeLikeTheApplication(*building);
    const std::string text = saved(*building);

    ObjectBuilt* copy = create();
    // The file holds no placement, so the copy is placed the same way before loading.
    placeLikeTheApplication(*copy);  // the placement is the application's, not the file's
    std::istringstream in(text);
    std::string word;
    in >> word;
    // The class line is read here because loadData starts after it.
    ASSERT_EQ(word, "ObjectBuilt");
    // Loading into a building that already went through setup replaces its content, so the copy's
    // text becomes the original's.
    ASSERT_TRUE(copy->loadData(in));
    EXPECT_TRUE(sameText(saved(*copy), text));

    // The empty cluster's avatar is saved and loaded too.
    ASSERT_EQ(copy->avatars.size(), 3u);
    for (const auto& [key, avatar] : building->avatars) {
        Shape3D* loaded = copy->getAvatar(key);
        ASSERT_NE(loaded, nullptr) << "key " << key;
        EXPECT_TRUE(sameOrientedFaces(*loaded->shape, *avatar->shape)) << "key " << key;
        EXPECT_EQ(loaded->shaderProgram, program);
    }
    // The three cells that still hold blocks.
    const Cell cells[] = {{0, 0, 0}, {1, 0, 0}, {-3, 20, -40}};
    for (const Cell& c : cells) {
        const BuildingVoxel* a = building->getVoxel(c.i, c.j, c.k);
        const BuildingVoxel* b = copy->getVoxel(c.i, c.j, c.k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->block, a->block);
        EXPECT_EQ(b->material, a->material);
        EXPECT_EQ(b->rotationCode, a->rotationCode);
    }
    // The loaded building edits like the original.
    ASSERT_TRUE(copy->removeBlockLocal(1, 0, 0));
    // Applying the same removal to both must again give the same text.
    ASSERT_TRUE(building->removeBlockLocal(1, 0, 0));
    EXPECT_TRUE(sameText(saved(*copy), saved(*building)));
}

// A save reuses the text of the meshes that did not change since the last one: saving between
// edits gives at every step the text of a building that made the same edits and is saved once.
TEST_F(ObjectBuiltTest, SavesBetweenEditsEqualASaveMadeAfresh) {
    // The toggling edits span i and j from -4 to 3 and k from -20 to 19; the k range alone crosses
    // four clusters.
    std::mt19937 random(5);
    struct Edit {
        int i, j, k;
        unsigned int block, rotation, material;
    };
    std::vector<Edit> edits;
    for (int n = 0; n < 120; ++n)
        edits.push_back(
            {static_cast<int>(random() % 8) - 4, static_cast<int>(random() % 8) - 4,
             static_cast<int>(random() % 40) - 20, static_cast<unsigned int>(random() % 9),
             static_cast<unsigned int>(random() % 24), static_cast<unsigned int>(random() % 3)});
    // The same toggle as before: remove if the cell holds a block, otherwise add. Failed adds are
    // ignored.
    auto apply = [&](ObjectBuilt& b, const Edit& e) {
        CoutCapture quiet;
        if (!b.removeBlockLocal(e.i, e.j, e.k))
            (void)b.addBlockLocal(block(e.block), e.i, e.j, e.k,
                                  BuildingVoxel::matricesRotation[e.rotation], palette(e.material));
    };
    // Rounds of seven edits each: starts 0, 7, ..., 119, with the last round ending at edit 120.
    for (size_t n = 0; n < edits.size(); n += 7) {
        // A building loaded from the save so far keeps the texts it read until edits change them.
        ObjectBuilt* loaded = create();
        // The round's loaded copy comes from the building's save before the round's edits.
        std::istringstream in(saved(*building));
        std::string word;
        in >> word;
        ASSERT_TRUE(loaded->loadData(in));
        const size_t end = std::min(n + 7, edits.size());
        for (size_t m = n; m < end; ++m) {
            apply(*building, edits[m]);
            apply(*loaded, edits[m]);
            // Saving after every edit except the round's first leaves saved text behind that later
            // edits make stale.
            if (m > n) (void)saved(*building);
        }
        ObjectBuilt* fresh = create();
        // Made from scratch with every edit so far and saved only once, as the reference text.
        for (size_t m = 0; m < end; ++m) apply(*fresh, edits[m]);
        // Placed as the editor places them after every edit (a load places its avatars).
        for (ObjectBuilt* b : {building, loaded, fresh}) b->refreshWithoutUpload();
        // All three buildings were refreshed just above, so avatar placement does not differ
        // between them.
        const std::string expected = saved(*fresh);
        ASSERT_TRUE(sameText(saved(*building), expected)) << "after edit " << end - 1;
        ASSERT_TRUE(sameText(saved(*loaded), expected)) << "loaded, after edit " << end - 1;
    }
}

// Each case must fail, end its output with the listed lines, and leave the building's save exactly
// as it was before the load.
TEST_F(ObjectBuiltTest, AFailedLoadReportsAndKeepsTheBuilding) {
    {
        CoutCapture quiet;
        ASSERT_TRUE(building->addBlockLocal(block(3), -2, 0, 0, identity, palette(1)));
    }
    const std::string good = saved(*building);
    // `body` is what loadData reads. The cell at -2 lies in cluster -1, so it starts with an
    // avatar count of 2.
    const std::string body = good.substr(good.find('\n') + 1);  // after the class line
    // The grid starts at the first "VoxelBuffer" line; before it are the avatar records.
    const size_t gridAt = body.find("VoxelBuffer\n");
    const std::string avatarSection = body.substr(0, gridAt);
    const std::string gridSection = body.substr(gridAt);
    // Changes only the first occurrence of `from` in the body.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = body;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string shapesFailed = "[ERROR] in object built, shapes loading failed";
    const std::string paletteFailed = "[ERROR] in object built, palette loading failed";
    // A palette that differs from the start's by colour 7, saved alone and appended after the
    // grid.
    BuildingPalette colours;
    ASSERT_TRUE(colours.set(7, Vector4D(0.25f, 0.5f, 0.75f, 1.0f)));
    std::ostringstream paletteOut;
    ASSERT_TRUE(colours.save(paletteOut));
    const std::string palette = paletteOut.str();
    auto paletteReplaced = [&](const std::string& from, const std::string& to) {
        std::string text = palette;
        text.replace(text.find(from), from.size(), to);
        return body + text;
    };
    // For "second key not a number", the first "2\n" is the avatar count, which becomes 3, so the
    // third key (index 2) is read from "key". For "grid of another class", "VoxelBuffer" is 11
    // characters long, so the class word becomes "Voxel". The hand-made grid of size 1 with
    // clusters of 2 is rejected for its sizes even though its contents would parse.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lastLines;
    } cases[] = {
        {"empty", "", {"[ERROR] Loading ObjectBuilt - for stream count of shapes", shapesFailed}},
        {"count not a number",
         "many\n",
         {"[ERROR] Loading ObjectBuilt - for stream count of shapes", shapesFailed}},
        {"key missing",
         "1\n",
         {"[ERROR] Loading ObjectBuilt - for stream key of shape: 0", shapesFailed}},
        {"second key not a number",
         replaced("2\n", "3\n").substr(0, gridAt) + "key\n",
         {"[ERROR] Loading ObjectBuilt - for stream key of shape: 2", shapesFailed}},
        {"class name missing",
         "1\n8421504\n",
         {"[ERROR] Loading ObjectBuilt - for stream class name of shape: 0", shapesFailed}},
        {"avatar of another class",
         "1\n8421504\nShape\n",
         {"[ERROR] loading shape3D in ObjectBuilt is not consistent for class: Shape",
          shapesFailed}},
        {"avatar unreadable",
         "1\n8421504\nShape3D\n1\n",
         {"[ERROR] Loading ObjectBuilt - for shape3D: 0", shapesFailed}},
        {"grid of another class",
         avatarSection + "Voxel" + gridSection.substr(11),
         {"[ERROR] in object built, class for voxel buffer is not consistent"}},
        {"grid missing",
         avatarSection,
         {"[ERROR] in object built, class for voxel buffer is not consistent"}},
        {"grid truncated",
         avatarSection + gridSection.substr(0, gridSection.size() / 2),
         {"[ERROR] in object built, voxel structure loading failed"}},
        {"unknown block",
         replaced("BuildingVoxel\n3\n", "BuildingVoxel\n9\n"),
         {"[ERROR] BuildingVoxel loading failed, unknown block id: 9",
          "[ERROR] in object built, voxel structure loading failed"}},
        {"unknown material",
         replaced("BuildingVoxel\n3\n1\n", "BuildingVoxel\n3\n7\n"),
         {"[ERROR] in object built, a voxel has an unknown material"}},
        {"grid of another size",
         replaced("VoxelBuffer\n128\n", "VoxelBuffer\n256\n"),
         {"[ERROR] in object built, voxel grid of size 256 with clusters of 16 is not the "
          "building's (128, 16)"}},
        // Found by fuzzing: it loaded, then refused a cell of its own cluster.
        {"grid of clusters of another size",
         "0\nVoxelBuffer\n1\n0.5\n1\n1\n2\n3\n1\n2\n2\n2\nVoxelBuffer\n2\n1\n0\n0\n0\n0\n0\n"
         "No\nNo\nNo\nNo\nNo\nNo\nBuildingVoxel\n8\n1\n23\nNo\n7\nVoxelBuffer\n2\n1\n1\n0\n0\n0\n"
         "0\nBuildingVoxel\n4\n1\n5\nBuildingVoxel\n0\n0\n0\nNo\nNo\nBuildingVoxel\n1\n2\n17\n"
         "No\nNo\nNo\n",
         {"[ERROR] in object built, voxel grid of size 1 with clusters of 2 is not the "
          "building's (128, 16)"}},
        {"palette of 255 colours", paletteReplaced("256\n", "255\n"), {paletteFailed}},
        {"palette value past 1", paletteReplaced("0.75\n", "1.75\n"), {paletteFailed}},
        {"palette value not a number", paletteReplaced("0.75\n", "blue\n"), {paletteFailed}},
        {"palette cut", body + palette.substr(0, palette.size() / 2), {paletteFailed}},
    };
    // Only the last lines are compared, because earlier lines can come from nested loaders.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        CoutCapture cap;
        EXPECT_FALSE(building->loadData(in)) << "case " << c.name;
        const std::vector<std::string> lines = cap.lines();
        ASSERT_GE(lines.size(), c.lastLines.size()) << "case " << c.name;
        EXPECT_EQ(std::vector<std::string>(lines.end() - c.lastLines.size(), lines.end()),
                  c.lastLines)
            << "case " << c.name;
        // A failed load keeps the building: the same save as before the attempt.
        EXPECT_TRUE(sameText(saved(*building), good)) << "case " << c.name;
    }
    // Whatever byte a file breaks off at, the load fails and the building stays.
    for (size_t cut = 0; cut + 4 < body.size(); cut += body.size() / 37) {
        // Cuts are spaced about body.size() / 37 bytes apart, starting with the empty stream and
        // stopping within four bytes of the end.
        std::istringstream in(body.substr(0, cut));
        CoutCapture quiet;
        EXPECT_FALSE(building->loadData(in)) << "case cut at " << cut;
        EXPECT_TRUE(sameText(saved(*building), good)) << "case cut at " << cut;
    }
}

// A building in the start's colours saves as always; another palette follows the grid, loads
// back exactly, and a save without one brings the start's colours back.
TEST_F(ObjectBuiltTest, APaletteOtherThanTheStartsIsSavedAfterTheGrid) {
    // With the start's colours, the save holds no palette record at all.
    const std::string plain = saved(*building);
    EXPECT_EQ(plain.find(BuildingPalette::getClassName()), std::string::npos);
    // The revision counts palette changes that actually took effect.
    const unsigned long long revision = building->getPaletteRevision();
    const Vector4D teal(0.0f, 128 / 255.0f, 128 / 255.0f, 1.0f);
    ASSERT_TRUE(building->setPaletteColour(200, teal));
    // Setting the same colour again changes nothing and returns false, as do index 256 and a
    // component of 1.5.
    EXPECT_FALSE(building->setPaletteColour(200, teal));
    EXPECT_FALSE(building->setPaletteColour(256, teal));
    EXPECT_FALSE(building->setPaletteColour(3, Vector4D(0.0f, 1.5f, 0.0f, 1.0f)));
    // Only the first call changed the palette, so the revision rose by exactly one.
    EXPECT_EQ(building->getPaletteRevision(), revision + 1);
    const std::string coloured = saved(*building);
    // The palette is appended, so everything before it is the plain save.
    ASSERT_EQ(coloured.substr(0, plain.size()), plain);
    // "BuildingPalette\n" is 16 characters and "256\n" is 4, which makes up the 20 compared.
    EXPECT_EQ(coloured.substr(plain.size(), 20), "BuildingPalette\n256\n");

    ObjectBuilt* copy = create();
    CoutCapture quiet;
    // The class line is stripped before loadData, as in the other loads.
    std::istringstream in(coloured.substr(coloured.find('\n') + 1));
    ASSERT_TRUE(copy->loadData(in));
    EXPECT_TRUE(copy->getPalette() == building->getPalette());
    EXPECT_TRUE(sameText(saved(*copy), coloured));
    // Loading a save without a palette into the coloured copy resets it to the start's colours.
    std::istringstream again(plain.substr(plain.find('\n') + 1));
    ASSERT_TRUE(copy->loadData(again));
    EXPECT_TRUE(copy->getPalette().isStart());
    EXPECT_TRUE(sameText(saved(*copy), plain));
}

// The count the status line shows follows every edit and load without scanning the grid.
TEST_F(ObjectBuiltTest, CountsItsBlocksThroughEditsAndLoads) {
    // The count is checked after every kind of change: add, rejected add, remove, rejected remove,
    // load and failed load.
    CoutCapture quiet;
    // Setup places one block.
    EXPECT_EQ(building->getBlockCount(), 1);
    ASSERT_TRUE(building->addBlockLocal(block(1), 1, 0, 0, identity, palette(1)));
    ASSERT_TRUE(building->addBlockLocal(block(0), -20, 3, 40, identity, palette(2)));
    // The taken cell and the cell beyond the grid are refused and not counted.
    EXPECT_FALSE(building->addBlockLocal(block(0), 1, 0, 0, identity, palette(0)));
    EXPECT_FALSE(building->addBlockLocal(block(0), 5000, 0, 0, identity, palette(0)));
    EXPECT_EQ(building->getBlockCount(), 3);
    // Removing the setup cube leaves the two added blocks.
    ASSERT_TRUE(building->removeBlockLocal(0, 0, 0));
    EXPECT_FALSE(building->removeBlockLocal(0, 0, 0));
    EXPECT_EQ(building->getBlockCount(), 2);

    const std::string text = saved(*building);
    ObjectBuilt* copy = create();
    // The loaded copy takes its count from the loaded grid.
    std::istringstream in(text.substr(text.find('\n') + 1));
    ASSERT_TRUE(copy->loadData(in));
    EXPECT_EQ(copy->getBlockCount(), 2);
    // The load fails at the missing key, and the copy keeps its count of 2.
    std::istringstream broken("1\n");
    EXPECT_FALSE(copy->loadData(broken));
    EXPECT_EQ(copy->getBlockCount(), 2);
}

}  // namespace
