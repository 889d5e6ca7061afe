#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "building/BuildingCommand.h"
#include "building/CompactBuilding.h"
#include "building/EditHistory.h"
#include "geometry/MaterialManager.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/GPattern.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// A building drawn with the shipped "Multi" program, seen head on from +z: each unit of x and y
// covers 8 pixels, cell (0, 0, 0) covers pixels 32 … 39 on both axes.
class ObjectBuiltGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        BuildingVoxel::init();
        for (unsigned int code = 0; code < 3; ++code) {
            auto* m = new MaterialBase("material" + std::to_string(code));
            m->setCode(code);
            ASSERT_TRUE(MaterialManager::getInstance()->addMaterial(m->getName(), m));
        }
        const char* root = std::getenv("VELMUR_SOURCE_DIR");
        ShaderProgramManager::getInstance()->setPath(std::string(root ? root : ".") +
                                                     "/data/Shaders/");
        {
            CoutCapture quiet;
            program = static_cast<ShaderProgramBase*>(
                ShaderProgramManager::getInstance()->getProgram("Multi"));
        }
        ASSERT_NE(program, nullptr);
        building = new ObjectBuilt(16);
        building->shaderProgram = program;
        CoutCapture quiet;
        ASSERT_TRUE(building->setup());
        ASSERT_TRUE(building->refreshCompound());
    }
    void TearDown() override {
        if (building) building->releaseAvatars();
        delete building;
        BuildingStore::endService();
        MaterialManager::endService();
        GLFixture::TearDown();
    }

    static const MaterialBase* palette(unsigned int code) {
        return static_cast<const MaterialBase*>(
            MaterialManager::getInstance()->getMaterialByCode(code));
    }
    static const BuildingBlock* cube() { return BuildingStore::getInstance()->getBuildingBlock(0); }

    int indexCount(const Cell& c) {
        Shape3D* avatar = building->getAvatar(clusterOf(c));
        return avatar ? avatar->structure->getIndexCount() : -1;
    }

    // Draws the building, turned by the given rotation about the origin.
    void render(const Matrix4D& turn = Matrix4D::getI4()) {
        ShaderProgramManager::getInstance()->useProgram(program);
        projection.setI4();
        projection.m[0] = 0.25f;
        projection.m[5] = 0.25f;
        projection.m[10] = -0.1f;  // nearer, lower depth
        view = turn;
        view.m[14] = -3.0f;
        program->setMatrixProjection(&projection);
        program->setMatrixView(&view);
        program->setLight(&light);
        program->setCamera(&camera);
        program->setPhong(&phong);
        program->setFogColor(&fog);
        program->setFogStart(700.0f);
        program->setFogEnd(1000.0f);
        {
            CoutCapture quiet;
            program->setColors(colours, 6);
        }
        clear(0, 0, 0, 0);
        building->compound->draw();
    }
    // The pixel at the centre of cell (i, j) of the z = 0 layer, seen head on.
    Pixel cellPixel(int i, int j) const { return pixel(36 + 8 * i, 36 + 8 * j); }

    // Loads a saved building into b, drawn with the fixture's program.
    bool load(ObjectBuilt& b, const std::string& text) {
        b.shaderProgram = program;
        std::istringstream in(text);
        std::string word;
        in >> word;
        CoutCapture quiet;
        return b.load(in);
    }

    // Random additions and removals of every kind of block in the cells around the origin, where
    // eight clusters meet; the building is refreshed after each.
    void editAroundTheOrigin(int edits) {
        std::mt19937 random(7);
        const auto kinds = static_cast<unsigned int>(BuildingStore::getInstance()->blocks.size());
        for (int n = 0; n < edits; ++n) {
            const int i = static_cast<int>(random() % 6) - 3,
                      j = static_cast<int>(random() % 6) - 3,
                      k = static_cast<int>(random() % 6) - 3;
            {
                CoutCapture quiet;
                if (!building->removeBlockLocal(i, j, k))
                    (void)building->addBlockLocal(
                        BuildingStore::getInstance()->getBuildingBlock(random() % kinds), i, j, k,
                        BuildingVoxel::matricesRotation[random() % 24], palette(random() % 3));
            }
            ASSERT_TRUE(building->refreshCompound()) << "case edit " << n;
        }
    }

    ShaderProgramBase* program = nullptr;
    ObjectBuilt* building = nullptr;
    const Matrix4D identity = Matrix4D::getI4();
    Matrix4D projection, view;
    Vector4D light{0.0f, 0.0f, -1.0f, 0.0f};
    Vector4D camera{0.0f, 0.0f, 3.0f, 1.0f};
    Vector4D phong{0.2f, 0.8f, 0.8f, 2.0f};
    Vector4D fog{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4D colours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                           {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
};

bool isBackground(const Pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; }
// The dominant channel of a lit pixel: 0 red, 1 green, 2 blue.
int hue(const Pixel& p) {
    if (p.r > p.g && p.r > p.b) return 0;
    return p.g > p.b ? 1 : 2;
}

TEST_F(ObjectBuiltGLTest, EveryEditIsUploadedWithTheNextRefresh) {
    EXPECT_EQ(indexCount({0, 0, 0}), 36);
    struct Step {
        const char* name;
        bool add;
        Cell cell;
        unsigned int material;
        int originIndices, westIndices;  // of the avatars of clusters (0,0,0) and (-1,0,0)
    } steps[] = {
        {"add beside", true, {1, 0, 0}, 1, 60, -1},
        // The two faces that meet on the wall x = 0 are not drawn, on either side.
        {"add in another cluster", true, {-1, 0, 0}, 2, 54, 30},
        {"remove beside", false, {1, 0, 0}, 0, 30, 30},
        // The face of (0, 0, 0) on the wall is drawn again once its neighbour is gone.
        {"empty the other cluster", false, {-1, 0, 0}, 0, 36, 0},
    };
    for (const Step& s : steps) {
        CoutCapture quiet;
        ASSERT_TRUE(s.add ? building->addBlockLocal(cube(), s.cell.i, s.cell.j, s.cell.k, identity,
                                                    palette(s.material))
                          : building->removeBlockLocal(s.cell.i, s.cell.j, s.cell.k))
            << "case " << s.name;
        // An avatar left without triangles uploads as empty and does not stop the others.
        EXPECT_TRUE(building->refreshCompound()) << "case " << s.name;
        EXPECT_EQ(indexCount({0, 0, 0}), s.originIndices) << "case " << s.name;
        EXPECT_EQ(indexCount({-1, 0, 0}), s.westIndices) << "case " << s.name;
    }
}

TEST_F(ObjectBuiltGLTest, BlocksAreDrawnInTheirCellsWithTheirMaterial) {
    struct Step {
        const char* name;
        bool add;
        Cell cell;
        unsigned int material;
    } steps[] = {
        {"green beside", true, {1, 0, 0}, 1},
        {"blue in the cluster below x = 0", true, {-1, 0, 0}, 2},
        {"blue in the cluster below y = 0", true, {0, -2, 0}, 2},
        {"green removed", false, {1, 0, 0}, 0},
    };
    render();
    ASSERT_FALSE(isBackground(cellPixel(0, 0)));
    EXPECT_EQ(hue(cellPixel(0, 0)), 0);
    EXPECT_TRUE(isBackground(cellPixel(1, 0)));
    for (const Step& s : steps) {
        {
            CoutCapture quiet;
            ASSERT_TRUE(s.add ? building->addBlockLocal(cube(), s.cell.i, s.cell.j, s.cell.k,
                                                        identity, palette(s.material))
                              : building->removeBlockLocal(s.cell.i, s.cell.j, s.cell.k))
                << "case " << s.name;
        }
        ASSERT_TRUE(building->refreshCompound()) << "case " << s.name;
        render();
        const Pixel p = cellPixel(s.cell.i, s.cell.j);
        if (s.add) {
            ASSERT_FALSE(isBackground(p)) << "case " << s.name << ": " << p;
            EXPECT_EQ(hue(p), static_cast<int>(s.material)) << "case " << s.name << ": " << p;
        } else {
            EXPECT_TRUE(isBackground(p)) << "case " << s.name << ": " << p;
        }
        EXPECT_EQ(hue(cellPixel(0, 0)), 0) << "case " << s.name;
    }
}

// Random edits on both sides of the cluster borders at 0, each followed by a refresh that makes
// only what changed, leave the same vertex arrays, limits and pixels as making every avatar
// again; a building loaded from its save saves the same text.
TEST_F(ObjectBuiltGLTest, RefreshingWhatChangedMatchesAWholeRebuild) {
    editAroundTheOrigin(400);
    struct Made {
        std::vector<unsigned char> vertices;
        std::vector<unsigned int> indices;
        Vector4D low, high;
    };
    auto snapshot = [](const ObjectBuilt& b) {
        std::map<long long, Made> made;
        for (const auto& [key, avatar] : b.avatars) {
            const GLBaseStructure& s = *avatar->structure;
            const auto* bytes = reinterpret_cast<const unsigned char*>(s.getVertices());
            made[key] = {
                std::vector<unsigned char>(bytes, bytes + s.getIndexCount() * sizeof(GPattern)),
                std::vector<unsigned int>(s.getIndices(), s.getIndices() + s.getIndexCount()),
                avatar->limitMin, avatar->limitMax};
        }
        return made;
    };
    auto same = [](const std::map<long long, Made>& a, const std::map<long long, Made>& b,
                   const char* name) {
        ASSERT_EQ(a.size(), b.size()) << "case " << name;
        for (const auto& [key, m] : a) {
            const Made& o = b.at(key);
            EXPECT_EQ(m.vertices, o.vertices) << "case " << name << ", cluster " << key;
            EXPECT_EQ(m.indices, o.indices) << "case " << name << ", cluster " << key;
            EXPECT_TRUE(m.low.x == o.low.x && m.low.y == o.low.y && m.low.z == o.low.z &&
                        m.high.x == o.high.x && m.high.y == o.high.y && m.high.z == o.high.z)
                << "case " << name << ", cluster " << key;
        }
    };
    render();
    const std::vector<Pixel> incrementalPixels = readPixels();
    const auto incremental = snapshot(*building);
    const Vector4D low = building->compound->limitMin, high = building->compound->limitMax;
    std::ostringstream saved;
    ASSERT_TRUE(building->save(saved));

    ASSERT_TRUE(building->compound->make());
    building->compound->updateLimits();
    same(incremental, snapshot(*building), "every avatar made again");
    EXPECT_TRUE(building->compound->limitMin == low && building->compound->limitMax == high);
    render();
    EXPECT_TRUE(readPixels() == incrementalPixels);

    ObjectBuilt loaded(16);
    ASSERT_TRUE(load(loaded, saved.str()));
    // Saved coordinates are rounded, so the loaded meshes are compared through their save.
    EXPECT_EQ(loaded.avatars.size(), building->avatars.size());
    std::ostringstream again;
    ASSERT_TRUE(loaded.save(again));
    EXPECT_TRUE(again.str() == saved.str());
    loaded.releaseAvatars();
}

// Faces that meet across a cluster wall are left out of the drawing: from any side, back faces
// culled or not, the building looks exactly as with every face drawn (with the editor's depth
// test), and a building read afresh from its save leaves out the same faces as the one edited
// step by step.
TEST_F(ObjectBuiltGLTest, FacesMeetingAcrossClusterWallsChangeNoPixel) {
    {
        CoutCapture quiet;
        for (int i = -3; i < 3; ++i)
            for (int j = -3; j < 3; ++j)
                for (int k = -3; k < 3; ++k)
                    (void)building->addBlockLocal(
                        cube(), i, j, k, identity,
                        palette(static_cast<unsigned int>(i + j + k + 9) % 3));
    }
    editAroundTheOrigin(100);
    auto turned = [](float x, float y) {
        Matrix4D turn = Matrix4D::getI4();
        turn.rotX(x);
        turn.rotY(y);
        return turn;
    };
    const Matrix4D turns[] = {Matrix4D::getI4(), turned(0.7f, 0.5f), turned(-0.9f, 2.5f),
                              turned(3.1f, -1.2f), turned(1.57f, 0.0f)};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    auto renderAll = [&] {
        std::vector<std::vector<Pixel>> views;
        for (bool culled : {true, false}) {
            if (culled)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            for (const Matrix4D& turn : turns) {
                render(turn);
                views.push_back(readPixels());
            }
        }
        return views;
    };
    const std::vector<std::vector<Pixel>> withHiddenFaces = renderAll();
    auto drawnFlags = [](const ObjectBuilt& b) {
        std::map<long long, std::vector<bool>> flags;
        for (const auto& [key, avatar] : b.avatars)
            for (const Triangle* t : avatar->shape->triangles) flags[key].push_back(t->drawn);
        return flags;
    };
    const std::map<long long, std::vector<bool>> incremental = drawnFlags(*building);
    size_t hidden = 0;
    for (const auto& [key, flags] : incremental)
        hidden += static_cast<size_t>(std::count(flags.begin(), flags.end(), false));
    EXPECT_GT(hidden, 50u);

    std::ostringstream saved;
    ASSERT_TRUE(building->save(saved));
    ObjectBuilt loaded(16);
    ASSERT_TRUE(load(loaded, saved.str()));
    EXPECT_TRUE(drawnFlags(loaded) == incremental);
    loaded.releaseAvatars();

    for (auto& [key, avatar] : building->avatars)
        for (Triangle* t : avatar->shape->triangles) t->drawn = true;
    ASSERT_TRUE(building->compound->make());
    const std::vector<std::vector<Pixel>> withEveryFace = renderAll();
    for (size_t v = 0; v < withEveryFace.size(); ++v)
        EXPECT_TRUE(withEveryFace[v] == withHiddenFaces[v]) << "view " << v;
}

// A mesh made from its cells (a box, an import, an opened compact file) keeps only the faces it
// draws once its borders are matched. The faces hidden between clusters are made again from the
// cells for an edit, a neighbour's edit, an undo or a text save: the saves and the pixels stay
// those of a building that keeps every face.
TEST_F(ObjectBuiltGLTest, MeshesMadeFromCellsDropTheFacesTheyHideAndMakeThemAgainWhenNeeded) {
    // Never matched: keeps every face. Outlives the histories, which let go of it at their end.
    auto wholeOwner = std::make_unique<ObjectBuilt>(16);
    ObjectBuilt* whole = wholeOwner.get();
    whole->shaderProgram = program;
    {
        CoutCapture quiet;
        ASSERT_TRUE(whole->setup());
    }
    EditHistory history(*building), wholeHistory(*whole);
    auto both = [&](const std::function<bool(ObjectBuilt&, EditHistory&)>& edit) {
        CoutCapture quiet;
        EXPECT_TRUE(edit(*building, history));
        EXPECT_TRUE(edit(*whole, wholeHistory));
    };
    auto triangles = [](const ObjectBuilt& b) {
        size_t n = 0;
        for (const auto& [key, avatar] : b.avatars) n += avatar->shape->triangles.size();
        return n;
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    auto views = [&] {
        std::vector<std::vector<Pixel>> seen;
        for (float turn : {0.0f, 0.8f, 2.4f, -2.0f}) {
            Matrix4D m = Matrix4D::getI4();
            m.rotX(0.6f * turn);
            m.rotY(turn);
            render(m);
            seen.push_back(readPixels());
        }
        return seen;
    };
    auto same = [&](const char* name) {
        ASSERT_TRUE(building->refreshCompound()) << "case " << name;
        whole->refreshWithoutUpload();
        ASSERT_TRUE(whole->compound->make()) << "case " << name;
        std::ostringstream saved, wholeSaved;
        ASSERT_TRUE(building->save(saved));
        ASSERT_TRUE(whole->save(wholeSaved));
        EXPECT_TRUE(saved.str() == wholeSaved.str()) << "case " << name;
        const auto seen = views();
        std::swap(building, whole);
        const auto wholeSeen = views();
        std::swap(building, whole);
        for (size_t v = 0; v < seen.size(); ++v)
            EXPECT_TRUE(seen[v] == wholeSeen[v]) << "case " << name << ", view " << v;
    };

    // Eight clusters meeting at the origin, two kinds of block in three colours; small enough to
    // stay whole in the depth range from every side.
    both([](ObjectBuilt&, EditHistory& h) {
        return h.apply(BuildingCommand::fill(-4, -4, -4, 3, 3, 3, 0, 0, 1)) &&
               h.apply(BuildingCommand::fill(-2, -2, -2, 1, 1, 1, 1, 5, 2)) &&
               h.apply(BuildingCommand::paint(0, -4, -4, 3, 3, 3, 0));
    });
    same("boxes");
    EXPECT_LT(triangles(*building) + 500, triangles(*whole));

    // Clicks beside and across the walls between clusters, inside and on the surface.
    both([](ObjectBuilt& b, EditHistory& h) {
        return h.apply(BuildingCommand::remove(0, 3, 3)) &&
               h.apply(BuildingCommand::remove(-1, 3, -1)) &&
               h.apply(BuildingCommand::remove(-1, -1, -4)) &&
               h.apply(BuildingCommand::add(0, 3, 3, 2, 9, 2)) && b.getBlockCount() > 0;
    });
    same("clicks");
    both([](ObjectBuilt&, EditHistory& h) { return h.undo() && h.undo() && h.undo(); });
    same("clicks undone");
    both([](ObjectBuilt&, EditHistory& h) {
        return h.apply(BuildingCommand::clear(-4, 3, -4, 3, 3, 3)) && h.undo() && h.undo() &&
               h.undo();
    });
    same("box cleared, undone with the paint and the second box");
    whole->releaseAvatars();
}

// An opened compact file makes its meshes without the faces hidden across cluster walls: each
// cluster holds the faces, in their order, that the same building made from its cells keeps once
// its borders are matched, and it looks and saves the same, before and after a click.
TEST_F(ObjectBuiltGLTest, AnOpenedCompactFileMakesOnlyTheFacesItDraws) {
    const auto kinds = static_cast<unsigned>(BuildingStore::getInstance()->blocks.size());
    {
        EditHistory history(*building);
        CoutCapture quiet;
        ASSERT_TRUE(history.apply(BuildingCommand::fill(-4, -4, -4, 3, 3, 3, 0, 0, 1)));
        std::mt19937 random(11);
        for (int n = 0; n < 40; ++n) {
            const int x = static_cast<int>(random() % 8) - 4,
                      y = static_cast<int>(random() % 8) - 4,
                      z = static_cast<int>(random() % 8) - 4;
            (void)history.apply(BuildingCommand::fill(
                x, y, z, x + static_cast<int>(random() % 2), y, z + static_cast<int>(random() % 2),
                random() % kinds, random() % 24, random() % 3));
        }
        ASSERT_TRUE(building->refreshCompound());
    }
    std::string bytes, error;
    ASSERT_TRUE(CompactBuilding::write(*building, bytes, error)) << error;
    ObjectBuilt* opened = new ObjectBuilt(16);
    opened->shaderProgram = program;
    {
        CoutCapture quiet;
        ASSERT_TRUE(CompactBuilding::read(bytes.data(), bytes.size(), *opened, error)) << error;
        ASSERT_TRUE(opened->refreshCompound());
    }
    ASSERT_EQ(opened->avatars.size(), building->avatars.size());
    for (const auto& [key, avatar] : building->avatars) {
        std::ostringstream made, read;
        ASSERT_TRUE(avatar->shape->save(made));
        ASSERT_TRUE(opened->getAvatar(key)->shape->save(read));
        EXPECT_TRUE(made.str() == read.str()) << "cluster " << key;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The opened building's cells are made only as they are asked for: a save makes them all.
    auto clustersMade = [&] {
        size_t made = 0;
        for (const auto& entry : opened->voxels.denseBuffers)
            made += !entry.second->empty && entry.second->cellsMade() ? 1 : 0;
        return made;
    };
    auto sameAsOpened = [&](const char* name, bool saves) {
        if (saves) {
            std::ostringstream saved, openedSaved;
            ASSERT_TRUE(building->save(saved));
            ASSERT_TRUE(opened->save(openedSaved));
            EXPECT_TRUE(saved.str() == openedSaved.str()) << "case " << name;
        }
        for (float turn : {0.0f, 0.8f, 2.4f, -2.0f}) {
            Matrix4D m = Matrix4D::getI4();
            m.rotX(0.6f * turn);
            m.rotY(turn);
            render(m);
            const std::vector<Pixel> seen = readPixels();
            std::swap(building, opened);
            render(m);
            std::swap(building, opened);
            EXPECT_TRUE(readPixels() == seen) << "case " << name << ", turn " << turn;
        }
    };
    sameAsOpened("opened", false);
    EXPECT_EQ(clustersMade(), 0u);
    for (ObjectBuilt* b : {building, opened}) {
        CoutCapture quiet;
        ASSERT_TRUE(b->removeBlockLocal(-1, 3, 0));
        ASSERT_TRUE(b->refreshCompound());
    }
    // The neighbours across the wall were matched again from their records.
    EXPECT_EQ(clustersMade(), 1u);
    sameAsOpened("a block at a wall removed, cells made by one click", false);
    sameAsOpened("a block at a wall removed", true);
    EXPECT_EQ(clustersMade(), 8u);
    opened->releaseAvatars();
    delete opened;
}

TEST_F(ObjectBuiltGLTest, ALoadedBuildingIsUploadedAndDrawn) {
    ObjectBuilt other(16);
    other.shaderProgram = program;
    {
        CoutCapture quiet;
        ASSERT_TRUE(other.addBlockLocal(cube(), 2, 1, 0, identity, palette(2)));
        ASSERT_TRUE(other.addBlockLocal(cube(), -3, -1, 0, identity, palette(1)));
    }
    std::ostringstream out;
    ASSERT_TRUE(other.save(out));
    other.releaseAvatars();

    std::istringstream in(out.str());
    std::string word;
    in >> word;
    ASSERT_TRUE(building->load(in));
    EXPECT_EQ(indexCount({2, 1, 0}), 36);
    EXPECT_EQ(indexCount({-3, -1, 0}), 36);
    render();
    EXPECT_TRUE(isBackground(cellPixel(0, 0)));
    EXPECT_EQ(hue(cellPixel(2, 1)), 2);
    EXPECT_EQ(hue(cellPixel(-3, -1)), 1);
}

}  // namespace
