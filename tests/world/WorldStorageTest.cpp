// The world's text persistence: the camera context, the objects under their registry names, and
// loads of saves that a user may have edited or cut short.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/IFactory.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "scene/IObject3D.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur::test {
namespace {

// A saved block of the scene object base: class line, element type, sixteen matrix values.
std::string objectBlock(const std::string& savedClass, int type, float x) {
    std::ostringstream out;
    // The matrix is the identity translated by x along the first axis, so each saved object can be
    // told apart by its position column when it is read back.
    out << savedClass << "\n" << type << "\n";
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(x, 0, 0);
    m.save(out);
    return out.str();
}

// Used as the leading context of a whole save, so a load reaches the object list with the identity
// view and a known phong.
const char* const kIdentityContext =
    "1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n"  // view
    "0.2\n0.8\n0.8\n2\n";                               // phong

// The clone classes are the only ones a save rebuilds; while a test runs they make plain scene
// objects, so the loading loop is exercised on its own.
class WorldStorage : public ::testing::Test {
protected:
    // The Clone3D factory returns a bare scene object and the CompoundClone3D one returns null;
    // the second reaches the "factory makes nothing" failure.
    static ISerializable* create() { return new IObject3D(); }
    static ISerializable* createNothing() { return nullptr; }
    static ISerializable* copy(const ISerializable&) { return nullptr; }

    IFactory clone{"Clone3D", create, copy};
    IFactory compoundClone{"CompoundClone3D", createNothing, copy};
    World world;
};

TEST_F(WorldStorage, ContextRoundTripRestoresViewAndPhong) {
    Matrix4D view = Matrix4D::getI4();
    view.rotY(0.5f);
    view.setPosition(1.5f, -2, 3.25f);
    world.setView(view);
    world.setPhong(Vector4D(0.2f, 0.8f, 0.8f, 2));

    std::ostringstream out;
    // saveContext writes the view's sixteen values followed by the four phong values and nothing
    // else.
    EXPECT_TRUE(world.saveContext(out));
    std::ostringstream expected;
    view.save(expected);
    expected << "0.2\n0.8\n0.8\n2\n";
    EXPECT_EQ(out.str(), expected.str());

    World fresh;
    std::istringstream in(out.str());
    // Loading raises both dirty flags but leaves the eye at the origin; only update derives it, as
    // the inverse of the view applied to (0, 0, 0, 1).
    ASSERT_TRUE(fresh.loadContext(in));
    EXPECT_EQ(fresh.getView(), view);
    EXPECT_EQ(fresh.getPhong(), Vector4D(0.2f, 0.8f, 0.8f, 2));
    EXPECT_TRUE(fresh.viewChanged);
    EXPECT_TRUE(fresh.parametersChanged) << "loaded phong must reach the programs";
    EXPECT_EQ(fresh.getCamera(), Vector4D(0, 0, 0, 1)) << "the eye follows at the next update";
    fresh.update();
    Matrix4D inverse;
    ASSERT_TRUE(view.invert(inverse));
    EXPECT_EQ(fresh.getCamera(), inverse * Vector4D(0, 0, 0, 1));
}

TEST_F(WorldStorage, ObjectsAreSavedUnderTheirNamesInNameOrder) {
    std::vector<std::string> journal;
    auto* b = new JournalObject("b", &journal, 2);
    b->getMatrixObjectChange()->setPosition(7, 0, 0);
    auto* hidden = new JournalObject("hidden", &journal);
    hidden->serializable = false;
    world.addElement("b", b);
    world.addElement("a", new JournalObject("a", &journal));
    world.addElement("c", hidden);
    // hidden has serializable false, so only a and b are counted and written.
    EXPECT_EQ(world.getSizeSerializableObjects(), 2);

    std::ostringstream out;
    EXPECT_TRUE(world.saveObjects(out));
    // Layout: the count, then each object's registry name followed by its block, in name order
    // even though b was added first; b keeps its type 2 and its x of 7.
    EXPECT_EQ(out.str(),
              "2\na\n" + objectBlock("IObject3D", 1, 0) + "b\n" + objectBlock("IObject3D", 2, 7));

    std::ostringstream whole;
    EXPECT_TRUE(world.save(whole));
    std::ostringstream context;
    EXPECT_TRUE(world.saveContext(context));
    // A whole save is the context followed by the object list.
    EXPECT_EQ(whole.str(), context.str() + out.str());

    CoutCapture cap;
    world.linkObjects();
    // linkObjects prints one class name per registered object, the unserializable one included,
    // hence three lines.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"IObject3D", "IObject3D", "IObject3D"}));
}

TEST_F(WorldStorage, ShapeObjectsAreSavedButNotRebuilt) {
    world.addElement("cube", makeCube({0, 0, 0, 1}));
    std::ostringstream out;
    CoutCapture cap;
    // Without a program the shape object refuses to write a form it could not read back.
    EXPECT_FALSE(world.saveObjects(out));
    EXPECT_EQ(out.str(), "0\n") << "the refused object leaves no name and no partial record";

    World fresh;
    // No factory named Shape3D exists while the test runs, so the load fails at creation with the
    // factory error and registers nothing.
    std::istringstream in("1\ncube\nShape3D\n1\n");
    EXPECT_FALSE(fresh.loadObjects(in));
    EXPECT_TRUE(cap.contains("[Error] Factory creation error in World !\n"));
    EXPECT_TRUE(fresh.elements.empty());
}

TEST_F(WorldStorage, ClonesAreRebuiltAndKeepFreeNames) {
    world.addElement("taken", new IObject3D());
    const std::string saved =
        std::string(kIdentityContext) + "3\n" + "first\n" + objectBlock("Clone3D", 1, 4) +
        "taken\n" + objectBlock("Clone3D", 2, 5) + "third\n" + objectBlock("Clone3D", 1, 6);
    std::istringstream in(saved);
    CoutCapture cap;
    // "taken" is already registered, so the second entry gets the first generated name while first
    // and third keep theirs; the four elements include the object added before the load, and a
    // clean load prints nothing.
    ASSERT_TRUE(world.load(in));
    EXPECT_EQ(cap.str(), "");
    ASSERT_EQ(world.elements.size(), 4u);
    EXPECT_EQ(world.getElement("first")->getMatrixObject().getColumn(3), Vector4D(4, 0, 0, 1));
    EXPECT_EQ(world.getElement("<RootName>0")->elementType, 2) << "a clashing name is renamed";
    EXPECT_EQ(world.getElement("third")->getMatrixObject().getColumn(3), Vector4D(6, 0, 0, 1));
    EXPECT_EQ(world.getPhong(), Vector4D(0.2f, 0.8f, 0.8f, 2));
}

TEST_F(WorldStorage, BadObjectListsFailWithTheirMessage) {
    struct Case {
        const char* name;
        std::string text;
        bool result;
        std::vector<std::string> lines;
        std::vector<std::string> loaded;
    };
    const std::string factoryError = "[Error] Factory creation error in World !";
    // A count of 0 or a negative count succeeds without reading further, and a missing or
    // non-numeric count fails before any entry. Otherwise entries are read one at a time and
    // loading stops at the first failure, keeping only the entries already registered. A count
    // larger than the entries fails when the next class name is missing, so even 2147483647 ends
    // after its single entry.
    const Case cases[] = {
        {"count 0", "0\nrest\nClone3D\n", true, {}, {}},
        {"negative count", "-3\nrest\nClone3D\n", true, {}, {}},
        {"no count", "", false, {"[Error] World objects count could not be read"}, {}},
        {"count is a word", "two\n", false, {"[Error] World objects count could not be read"}, {}},
        {"unknown class",
         "2\nok\n" + objectBlock("Clone3D", 1, 0) + "bad\nSphere\n",
         false,
         {factoryError},
         {"ok"}},
        {"factory makes nothing", "1\nc\nCompoundClone3D\n", false, {factoryError}, {}},
        {"count larger than the entries",
         "5\nonly\n" + objectBlock("Clone3D", 1, 0),
         false,
         {factoryError},
         {"only"}},
        {"truncated block", "2\ncut\nClone3D\n1\n1\n0\n", false, {"[ERROR]2", factoryError}, {}},
        {"bad element type then good entry",
         "2\nbad\nClone3D\nx\n" + std::string("good\n") + objectBlock("Clone3D", 1, 0),
         false,
         {"[ERROR]2", factoryError},
         {}},
        {"huge count",
         "2147483647\none\n" + objectBlock("Clone3D", 1, 0),
         false,
         {factoryError},
         {"one"}},
    };
    for (const Case& c : cases) {
        World fresh;
        std::istringstream in(c.text);
        CoutCapture cap;
        EXPECT_EQ(fresh.loadObjects(in), c.result) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
        std::vector<std::string> loaded;
        for (const auto& entry : fresh.elements) loaded.push_back(entry.first);
        EXPECT_EQ(loaded, c.loaded) << "case " << c.name;
    }
}

TEST_F(WorldStorage, BadContextLeavesTheViewAndFailsTheLoad) {
    const Matrix4D before = world.getView();
    // An empty text, a cut matrix, a full matrix with only one phong value, and a non-number. The
    // third case shows nothing is applied until all twenty values have been read.
    const char* const texts[] = {"", "1\n0\n0\n",
                                 "1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0.2\n", "a\n"};
    for (const char* text : texts) {
        std::istringstream in(text);
        CoutCapture cap;
        EXPECT_FALSE(world.load(in)) << "case \"" << text << "\"";
        EXPECT_EQ(cap.lines(),
                  (std::vector<std::string>{"[Error] World context could not be read"}))
            << "case \"" << text << "\"";
        EXPECT_EQ(world.getView(), before) << "case \"" << text << "\"";
        EXPECT_FALSE(world.viewChanged) << "case \"" << text << "\"";
    }
}

// A compound model's clone has no program of its own, so it cannot be saved: it is left out whole
// and every other object reads back where it was.
TEST(WorldStorageRecords, AnObjectThatCannotBeSavedIsLeftOutWhole) {
    // Here the real clone classes are used: the two Clone3D objects get a shader program and
    // positions 1 and 3, while the CompoundClone3D between them has no program.
    ProgramRegistry registry;
    World world;
    for (const auto& [name, x] : {std::pair{"a", 1.0f}, std::pair{"c", 3.0f}}) {
        auto* clone = new Clone3D();
        clone->setShaderProgram(registry.program);
        clone->getMatrixObjectChange()->setPosition(x, 0, 0);
        world.addElement(name, clone);
    }
    world.addElement("b", new CompoundClone3D());

    std::ostringstream out;
    CoutCapture cap;
    // save returns false because b was refused, yet the output still holds a and c as a complete
    // save that loads back.
    EXPECT_FALSE(world.save(out)) << "not everything was saved";
    EXPECT_TRUE(cap.contains("[ERROR] Object3D without shader program name not saved\n"));

    World reloaded;
    std::istringstream in(out.str());
    ASSERT_TRUE(reloaded.load(in)) << out.str();
    ASSERT_EQ(reloaded.getElements().size(), 2u);
    for (const auto& [name, x] : {std::pair{"a", 1.0f}, std::pair{"c", 3.0f}}) {
        IObject3D* object = reloaded.getElement(name);
        ASSERT_NE(dynamic_cast<Clone3D*>(object), nullptr) << name;
        EXPECT_EQ(object->getMatrixObject().getColumn(3), Vector4D(x, 0, 0, 1)) << name;
        // Each reloaded object is again a Clone3D at its saved x and points at the same program
        // the registry holds.
        EXPECT_EQ(static_cast<Clone3D*>(object)->shaderProgram, registry.program) << name;
    }
}

}  // namespace
}  // namespace velmur::test
