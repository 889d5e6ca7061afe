// Clones: what they take from their mother or model, picking at their own placement, shallow
// copies of compounds, and their text form through the class factory.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/FactoryManager.h"
#include "geometry/Triangle.h"
#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "models/CompoundShallow3D.h"
#include "models/ModelManager.h"
#include "models/ModelShape.h"
#include "render/GLBaseStructure.h"
#include "render/Texture.h"
#include "scene/Compound3D.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"
#include "scene/ShapeIndexed3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// A compound of two quads side by side, "left" at x 0..1 and "right" moved by 2 along x.
Compound3D* twoQuads() {
    auto* compound = new Compound3D();
    compound->addJoinedComponent(new Shape3D(quadShape(0, 0, 1, 1)), "left");
    compound->addJoinedComponent(new Shape3D(quadShape(0, 0, 1, 1)), "right");
    // Both components are the same unit quad; only the matrix on the joint of "right" moves it, so
    // its world span is x 2..3.
    compound->components["right"]->setMatriceObjectOwned(new Matrix4D(translation(2, 0, 0)));
    return compound;
}

// The model registry of one test, emptied and ended when it goes.
class ModelRegistry {
public:
    // Because the destructor ends the service, a registry built inside a loop, as below, lets each
    // case start with no models under the reused names.
    ~ModelRegistry() { ModelManager::endService(); }
    // Registers a model holding object at level 0.
    ModelShape* add(const std::string& name, IObject3D* object, bool compound = false) {
        auto* model = new ModelShape(ModelManager::getInstance());
        model->addObject(0, object);
        model->compound = compound;
        ModelManager::getInstance()->addModel(name, model);
        return model;
    }
};

TEST(Clone3DTest, SetMotherSharesTheStructureAndAdoptsWhatTheCloneLacks) {
    ProgramRegistry registry;
    // The mother spans (-1, -2) to (3, 4); each clone below is moved by 10 along x before
    // setMother, so its world limits come out as (9, -2) to (13, 4).
    Shape3D mother(quadShape(-1, -2, 3, 4));
    mother.setShaderProgram(registry.program);
    mother.simpleSide = false;
    mother.name = "bark";

    ShaderProgramBase own;
    struct Case {
        const char* name;
        ShaderProgramBase* program;
        ShaderProgramBase* expected;
    } cases[] = {{"no program of its own", nullptr, registry.program},
                 {"program of its own", &own, &own}};
    for (const Case& c : cases) {
        auto clone = std::make_unique<Clone3D>();
        clone->shaderProgram = c.program;
        clone->motherName = "stale";
        clone->setMatriceObjectOwned(new Matrix4D(translation(10, 0, 0)));
        // setMother shares the mother's structure pointer, takes its program only when the clone
        // has none, copies simpleSide, and clears the clone's own motherName so that getMotherName
        // reads the mother's name.
        clone->setMother(&mother);
        EXPECT_EQ(clone->structure, mother.structure) << "case " << c.name;
        EXPECT_EQ(clone->shaderProgram, c.expected) << "case " << c.name;
        EXPECT_FALSE(clone->simpleSide) << "case " << c.name;
        EXPECT_TRUE(clone->motherName.empty()) << "case " << c.name;
        EXPECT_EQ(clone->getMotherName(), "bark") << "case " << c.name;
        EXPECT_TRUE(vectorNear(clone->limitMin, P(-1, -2, 0))) << "case " << c.name;
        EXPECT_TRUE(vectorNear(clone->worldLimitMin, P(9, -2, 0))) << "case " << c.name;
        EXPECT_TRUE(vectorNear(clone->worldLimitMax, P(13, 4, 0))) << "case " << c.name;
    }
    // Deleting the clones above left the mother's structure in place.
    ASSERT_NE(mother.structure, nullptr);
    EXPECT_EQ(mother.structure->getIndexCount(), 0);

    Clone3D orphan;
    orphan.motherName = "kept";
    // A null mother changes nothing: the stored name stays and no structure is attached.
    orphan.setMother(nullptr);
    EXPECT_EQ(orphan.getMotherName(), "kept");
    EXPECT_EQ(orphan.structure, nullptr);
}

TEST(Clone3DTest, ModelsGiveMothersOnlyOfTheirOwnKind) {
    struct Case {
        const char* name;
        IObject3D* object;
        bool cloneGetsMother;
        bool compoundCloneGetsShallow;
    };
    Case cases[] = {{"Shape3D", new Shape3D(quadShape(0, 0, 1, 1)), true, false},
                    {"ShapeIndexed3D", new ShapeIndexed3D(), true, false},
                    {"Compound3D", twoQuads(), false, true},
                    {"plain object", new IObject3D(), false, false}};
    // linkModel succeeds for any registered model. Clone3D, however, only takes a Shape3D or
    // ShapeIndexed3D as its mother, and CompoundClone3D only builds its shallow copy from a
    // Compound3D. An unknown name returns false and clears model.
    for (const Case& c : cases) {
        ModelRegistry models;
        ModelShape* model = models.add("m", c.object);
        Clone3D clone;
        EXPECT_TRUE(clone.linkModel("m")) << "case " << c.name;
        EXPECT_EQ(clone.model, model) << "case " << c.name;
        EXPECT_EQ(clone.mother, c.cloneGetsMother ? c.object : nullptr) << "case " << c.name;
        CompoundClone3D compound;
        EXPECT_TRUE(compound.linkModel("m")) << "case " << c.name;
        EXPECT_EQ(compound.shallow != nullptr, c.compoundCloneGetsShallow) << "case " << c.name;
        EXPECT_FALSE(clone.linkModel("absent")) << "case " << c.name;
        EXPECT_EQ(clone.model, nullptr) << "case " << c.name;
    }
}

TEST(Clone3DTest, PicksTheMothersMeshAtItsOwnPlacement) {
    Shape3D mother(quadShape(0, 0, 1, 1));
    Clone3D clone;
    Triangle hit;
    // Without a mother there is no mesh to pick, so even a ray straight through where the quad
    // would be misses.
    EXPECT_FALSE(clone.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), hit));
    clone.setMother(&mother);
    clone.setMatriceObjectOwned(new Matrix4D(translation(5, 0, 0)));
    EXPECT_FALSE(clone.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), hit));
    ASSERT_TRUE(clone.getIntersectingLine(P(5.5f, 0.5f, 5), D(0, 0, -1), hit));
    // The returned triangle has its points in world space, on the moved quad at x 5..6.
    for (const Vector4D* p : hit.points) EXPECT_GE(p->x, 5.0f - 1e-4f);

    Matrix4D flat = Matrix4D::getI4();
    flat.enlarge(0.0f);
    clone.setMatriceObjectOwned(new Matrix4D(flat));
    CoutCapture cap;
    // A zero scale has no inverse, so picking fails: the call reports on std::cout and returns
    // false.
    EXPECT_FALSE(clone.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), hit));
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[Error] clone3D Matrix not invertible ?"});
}

TEST(CompoundClone3DTest, ShallowCopyClonesMeshesAndCompoundsAndReportsTheRest) {
    std::unique_ptr<Compound3D> source(twoQuads());
    Compound3D* inner = twoQuads();
    source->addJoinedComponent(inner, "inner");
    source->addJoinedComponent(new IObject3D(), "probe");

    CoutCapture cap;
    // Meshes become Clone3D parts whose mother is the original component, and the nested compound
    // becomes a CompoundClone3D. The plain IObject3D is reported and left out, which leaves three
    // parts.
    CompoundClone3D clone(*source);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{
                               "fidelity loss on cloning for compound in element of name: probe"});
    ASSERT_NE(clone.shallow, nullptr);
    auto& parts = clone.shallow->components;
    ASSERT_EQ(parts.size(), 3u);
    auto* left = dynamic_cast<Clone3D*>(parts.at("left")->component);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->mother, source->components.at("left")->component);
    auto* nested = dynamic_cast<CompoundClone3D*>(parts.at("inner")->component);
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->shallow, nullptr);
    EXPECT_EQ(nested->shallow->components.size(), 2u);

    // Moving the clone moves its parts, each keeping its joint's relative placement.
    clone.setMatriceObjectOwned(new Matrix4D(translation(0, 7, 0)));
    // The joint of "right" adds 2 along x to the clone's 7 along y, giving (2, 7, 0).
    const Vector4D right = parts.at("right")->component->getMatrixObject() * P(0, 0, 0);
    EXPECT_TRUE(vectorNear(right, P(2, 7, 0))) << right;
    Triangle hit;
    EXPECT_TRUE(clone.getIntersectingLine(P(2.5f, 7.5f, 5), D(0, 0, -1), hit));
    EXPECT_FALSE(clone.getIntersectingLine(P(2.5f, 0.5f, 5), D(0, 0, -1), hit));
    std::list<IObject3D*> elements;
    clone.supplyElements(elements, IObject3D::elementPlain);
    // There are four elements: left, right, and the two quads inside "inner". The top of the quads
    // is y 1, so after the move the world maximum is 8.
    EXPECT_EQ(elements.size(), 4u);
    EXPECT_NEAR(clone.worldLimitMax.y, 8.0f, 1e-4f);

    CompoundClone3D empty;
    // Without a shallow copy, the compound clone has nothing to pick or supply.
    EXPECT_FALSE(empty.getIntersectingLine(P(0, 0, 5), D(0, 0, -1), hit));
    elements.clear();
    empty.supplyElements(elements, IObject3D::elementPlain);
    EXPECT_TRUE(elements.empty());
}

// Both clone classes through the factory: the model's name is stored, the shared geometry is
// found again; a clone without a model stores an empty line that does not eat what follows.
TEST(CloneStorageTest, FactoryRoundTripRelinksTheModel) {
    ProgramRegistry registry;
    ModelRegistry models;
    auto* tree = new Shape3D(quadShape(0, 0, 1, 1));
    models.add("tree", tree);
    models.add("house", twoQuads(), true);

    struct Case {
        const char* name;
        const char* className;
        const char* model;
        bool modelOnProgramLine = false;  // fields are blank-separated: one line holds both
    } cases[] = {{"clone of a mesh", "Clone3D", "tree"},
                 {"clone of a compound", "CompoundClone3D", "house"},
                 {"clone without model", "Clone3D", ""},
                 {"program and model on one line", "Clone3D", "tree", true},
                 {"compound with both on one line", "CompoundClone3D", "house", true}};
    for (const Case& c : cases) {
        std::unique_ptr<IClone3D> original(
            dynamic_cast<IClone3D*>(FactoryManager::getInstance()->createObject(c.className)));
        ASSERT_NE(original, nullptr) << "case " << c.name;
        original->setShaderProgram(registry.program);
        if (*c.model) {
            ASSERT_TRUE(original->linkModel(c.model)) << "case " << c.name;
        }
        original->setMatriceObjectOwned(new Matrix4D(translation(3, 0, 0)));
        std::string text = savedText(*original);
        // The model's name is the last line of the text, so a clone without a model ends with an
        // empty line.
        EXPECT_EQ(text.substr(text.size() - std::string(c.model).size() - 1),
                  std::string(c.model) + "\n")
            << "case " << c.name;

        std::string input = text;
        // This index is the newline just before the model's name. Turning it into a blank puts the
        // program and the model on one line, which load must still read as two fields.
        if (c.modelOnProgramLine) input[text.size() - std::string(c.model).size() - 2] = ' ';
        // The appended "next" checks that load consumes exactly its own fields and no more.
        std::istringstream in(input + "next\n");
        std::string savedClass;
        in >> savedClass;
        EXPECT_EQ(savedClass, c.className) << "case " << c.name;
        std::unique_ptr<IClone3D> loaded(
            dynamic_cast<IClone3D*>(FactoryManager::getInstance()->createObject(savedClass)));
        ASSERT_NE(loaded, nullptr) << "case " << c.name;
        EXPECT_TRUE(loaded->load(in)) << "case " << c.name;
        std::string following;
        in >> following;
        EXPECT_EQ(following, "next") << "case " << c.name;
        EXPECT_EQ(loaded->model, ModelManager::getInstance()->getModel(c.model))
            << "case " << c.name;
        // Saving the loaded clone reproduces the original text, so the matrix, the program and the
        // model name all survive the round trip.
        EXPECT_EQ(savedText(*loaded), text) << "case " << c.name;
        if (auto* compound = dynamic_cast<CompoundClone3D*>(loaded.get())) {
            ASSERT_NE(compound->shallow, nullptr) << "case " << c.name;
            // Loading rebuilds the shallow copy and gives it the clone's placement, here the
            // translation by 3 along x.
            const Vector4D at = compound->shallow->getMatrixObject() * P(0, 0, 0);
            EXPECT_TRUE(vectorNear(at, P(3, 0, 0))) << "case " << c.name << " " << at;
        }
        if (auto* clone = dynamic_cast<Clone3D*>(loaded.get())) {
            EXPECT_EQ(clone->mother, *c.model ? tree : nullptr) << "case " << c.name;
        }
    }

    // Copies share the model and the mother.
    Clone3D clone;
    ASSERT_TRUE(clone.linkModel("tree"));
    // Copying through the factory keeps the link: the copy's mother and structure are the same
    // pointers as the model's mesh.
    std::unique_ptr<ISerializable> copy(FactoryManager::getInstance()->createObject(clone));
    auto* copied = dynamic_cast<Clone3D*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->mother, tree);
    EXPECT_EQ(copied->structure, tree->structure);
}

TEST(CloneStorageTest, AModelThisRunDoesNotHaveIsReported) {
    ProgramRegistry registry;
    Clone3D original;
    original.setShaderProgram(registry.program);
    std::string text = savedText(original);  // ends with the empty model line
    // Inserting before the final newline fills the empty model line with a name under which no
    // model is registered in this run.
    text.insert(text.size() - 1, "absent");
    std::istringstream in(text);
    std::string savedClass;
    in >> savedClass;
    Clone3D loaded;
    CoutCapture capture;
    // An unknown model does not make load fail: load returns true, leaves model null and prints a
    // warning.
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.model, nullptr);
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"[Warning] model of clone not found: absent"});
}

}  // namespace
}  // namespace velmur::test
