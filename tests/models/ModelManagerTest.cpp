// The model registry without GL: reading descriptors (missing, short, wrong), the current model,
// and clones of registered models saved and reloaded through the world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "models/CompoundShallow3D.h"
#include "models/ModelManager.h"
#include "models/ModelShape.h"
#include "scene/Compound3D.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"
#include "world/World.h"

namespace velmur::test {
namespace {

// The first line printed by every loadModels call, even when the file is missing.
const std::string kAttempt = "[Information] Attempting to open model descriptor: models.txt";

// A fresh manager working in a scratch directory; both go at the end of the test.
class ModelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X characters in place and returns null on failure; a slash is added
        // because the manager joins its path and file names directly.
        char pattern[] = "/tmp/velmur-modelmgr-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = std::string(pattern) + "/";
        manager = ModelManager::getInstance();
        manager->path = directory;
    }
    void TearDown() override {
        // Ends the manager before removing the directory it worked in.
        ModelManager::endService();
        std::filesystem::remove_all(directory);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the manager reads it.
        std::ofstream(directory + name) << text;
    }
    // Lists the names in the order the models container iterates, which the cases expect sorted by
    // name.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : manager->models) result.push_back(entry.first);
        return result;
    }
    ModelShape* add(const std::string& name) {
        // Registers a new ModelShape under the name and returns it, so the test can inspect it or
        // add objects to it.
        auto* model = new ModelShape(manager);
        manager->addModel(name, model);
        return model;
    }

    std::string directory;
    ModelManager* manager = nullptr;
};

TEST_F(ModelManagerTest, DescriptorsLoadWhatTheyCanAndReportTheRest) {
    struct Case {
        const char* name;
        const char* descriptor;  // null: no file
        bool result;
        std::vector<std::string> lines;
        std::vector<std::string> models;
    };
    const std::string list = "[Information] found models list: ";
    const std::string found = "[Information] found model name: ";
    // An entry with an unknown type is not registered, but the entries after it are still read and
    // the call returns false. Descriptions of kind 0, 2 and 9 are registered without objects, and
    // a descriptor that ends early keeps the entries read so far.
    const Case cases[] = {
        {"missing file", nullptr, false, {kAttempt, "[ERROR] model descriptor not found"}, {}},
        {"no entries", "0\n", true, {kAttempt, list + "0 item(s)"}, {}},
        {"count not a number",
         "many\n",
         false,
         {kAttempt, "[ERROR] model descriptor without a model count"},
         {}},
        {"unknown type word shifts the entries",
         "2\na Weird\nb ModelShape 5\n",
         false,
         {kAttempt, list + "2 item(s)", found + "a", "[ERROR] loading model: a", found + "b"},
         {"b"}},
        {"raw, XML and unknown descriptions are kept without objects",
         "3 r ModelShape 0 x ModelShape 2 o ModelShape 9",
         true,
         {kAttempt, list + "3 item(s)", found + "r", found + "x", found + "o"},
         {"o", "r", "x"}},
        {"fewer entries than counted",
         "3\na ModelShape 9\n",
         false,
         {kAttempt, list + "3 item(s)", found + "a",
          "[ERROR] model descriptor ends before its 3 item(s)"},
         {"a"}},
        {"a name given twice keeps the later model",
         "2\na ModelShape 9\na ModelShape 9\n",
         true,
         {kAttempt, list + "2 item(s)", found + "a", found + "a"},
         {"a"}},
    };
    for (const Case& c : cases) {
        // Clears the registered models and the previous descriptor, so the missing-file case
        // really finds no file.
        manager->cleanUp();
        std::filesystem::remove(directory + "models.txt");
        if (c.descriptor != nullptr) write("models.txt", c.descriptor);
        CoutCapture cap;
        EXPECT_EQ(manager->loadModels("models.txt"), c.result) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
        EXPECT_EQ(names(), c.models) << "case " << c.name;
        // No case loads any geometry, so every level of every registered model must be empty.
        for (const auto& [name, model] : manager->models)
            for (int lod = 0; lod < IModel3D::levelCount; ++lod)
                EXPECT_EQ(model->getObject(lod), nullptr) << "case " << c.name;
    }
}

TEST_F(ModelManagerTest, MissingModelFileLeavesTheModelRegisteredWithoutObjects) {
    // The model file does not exist, yet the load reports success and the model stays registered
    // with its name and no objects.
    write("models.txt", "1\ntree ModelShape 1 tree.obj\n");
    manager->verbose = true;
    CoutCapture cap;
    EXPECT_TRUE(manager->loadModels("models.txt"));
    EXPECT_TRUE(cap.contains("[ERROR] file for model not found: " + directory + "tree.obj"))
        << cap.str();
    const std::vector<std::string> lines = cap.lines();
    const std::vector<std::string> expectedStart{
        kAttempt, "[Information] found models list: 1 item(s)",
        "[Information] found model name: tree", "[Information] model of type Shape found",
        "[Information] Type of model file description1"};
    ASSERT_GE(lines.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expectedStart);
    EXPECT_EQ(lines.back(), "[Information] model managed");
    ASSERT_NE(manager->getModel("tree"), nullptr);
    EXPECT_EQ(manager->getObject3D("tree", 0), nullptr);
    EXPECT_EQ(manager->getModel("tree")->name, "tree");

    cap.clear();
    // cleanUp prints its heading and then the name of each model it deletes.
    manager->cleanUp();
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"delete models of ModelManager", "tree"}));
    EXPECT_TRUE(manager->models.empty());
}

TEST_F(ModelManagerTest, CurrentModelStepsThroughNamesAndTheEnd) {
    // With no models, stepping in either direction leaves the current position at the end.
    manager->modelNext();
    manager->modelPrevious();
    EXPECT_EQ(manager->current, manager->models.end());
    EXPECT_EQ(manager->createCurrentClone(), nullptr);

    auto* b = add("b");
    // Adding a model makes it current, so a, added last, is current.
    auto* a = add("a");
    ASSERT_EQ(manager->current->second, a);
    struct Step {
        bool next;           // modelNext, else modelPrevious
        IModel3D* expected;  // null: the end position
    };
    // modelNext walks a, b, the end, then wraps to a; modelPrevious goes from the end to the last
    // model and from the first model straight to the last, never stopping at the end.
    const Step steps[] = {{true, b},  {true, nullptr}, {true, a},  {false, b}, {false, a},
                          {false, b}, {true, nullptr}, {false, b}, {false, a}};
    int k = 0;
    for (const Step& s : steps) {
        if (s.next)
            manager->modelNext();
        else
            manager->modelPrevious();
        IModel3D* at =
            manager->current == manager->models.end() ? nullptr : manager->current->second;
        EXPECT_EQ(at, s.expected) << "case step " << k;
        // Models without objects still make clones; the end position makes none.
        std::unique_ptr<IObject3D> clone(manager->createCurrentClone());
        EXPECT_EQ(clone != nullptr, s.expected != nullptr) << "case step " << k++;
    }

    // A model of a loaded mesh: clones come from the current model, every level has one.
    a->addObject(0, new Shape3D(quadShape(0, 0, 1, 1)));
    std::unique_ptr<IObject3D> clone(manager->createCurrentClone());
    auto* meshClone = dynamic_cast<Clone3D*>(clone.get());
    ASSERT_NE(meshClone, nullptr);
    EXPECT_EQ(meshClone->mother, a->getObject(0));
    EXPECT_EQ(manager->createClone("absent"), nullptr);
    EXPECT_EQ(manager->createClones("absent"), nullptr);
    // Levels below zero or beyond the model's levels, and unknown names, give null.
    EXPECT_EQ(manager->getObject3D("a", 4), nullptr);
    EXPECT_EQ(manager->getObject3D("a", -1), nullptr);
    EXPECT_EQ(manager->getObject3D("absent", 0), nullptr);

    // Registering under a taken name replaces the pointer and leaves the old model alone.
    ModelShape* replaced = b;
    auto* second = add("b");
    EXPECT_EQ(manager->getModel("b"), second);
    EXPECT_EQ(replaced->name, "b");
    delete replaced;
}

// Clones placed in a world are saved with their model's name and come back sharing the
// registered geometry.
TEST_F(ModelManagerTest, WorldReloadsClonesOfRegisteredModels) {
    ProgramRegistry registry;
    auto* tree = add("tree");
    auto* treeMesh = new Shape3D(quadShape(0, 0, 1, 1));
    tree->addObject(0, treeMesh);
    auto* house = add("house");
    auto* houseParts = new Compound3D();
    houseParts->addJoinedComponent(new Shape3D(quadShape(0, 0, 1, 1)), "wall");
    house->addObject(0, houseParts);
    // Marking the model as compound makes createClone build a compound clone over its parts.
    house->compound = true;

    std::ostringstream saved;
    {
        // This first world lives only long enough to save; the second one loads from the saved
        // text alone.
        World world;
        for (const char* name : {"tree", "house"}) {
            IObject3D* clone = manager->createClone(name);
            static_cast<IClone3D*>(clone)->setShaderProgram(registry.program);
            clone->setMatriceObjectOwned(new Matrix4D(translation(4, 0, 0)));
            world.addElement(std::string(name) + "1", clone);
        }
        ASSERT_TRUE(world.saveObjects(saved));
    }
    World world;
    std::istringstream in(saved.str());
    ASSERT_TRUE(world.loadObjects(in));
    auto* tree1 = dynamic_cast<Clone3D*>(world.getElement("tree1"));
    ASSERT_NE(tree1, nullptr);
    // The reloaded clone finds the registered model by its saved name and shares the very mesh the
    // model holds.
    EXPECT_EQ(tree1->mother, treeMesh);
    // The quad spans 0 to 1 in x, so the 4 unit translation puts its world minimum at x 4.
    EXPECT_NEAR(tree1->worldLimitMin.x, 4.0f, 1e-4f);
    auto* house1 = dynamic_cast<CompoundClone3D*>(world.getElement("house1"));
    ASSERT_NE(house1, nullptr);
    ASSERT_NE(house1->shallow, nullptr);
    auto* wall = dynamic_cast<Clone3D*>(house1->shallow->components.at("wall")->component);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->mother, houseParts->components.at("wall")->component);
    // The wall part inherits the clone's placement: its local origin lands at x 4.
    EXPECT_NEAR((wall->getMatrixObject() * P(0, 0, 0)).x, 4.0f, 1e-4f);
}

}  // namespace
}  // namespace velmur::test
