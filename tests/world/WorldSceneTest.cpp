// The world as a scene container: registry names and ownership, parameters, the camera, the
// culling test, the order in which a frame draws the objects, and the per-update view hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "support/CoutCapture.h"
#include "world/World.h"
#include "world/WorldTestSupport.h"

namespace velmur::test {
namespace {

std::vector<std::string> keys(const World& world) {
    std::vector<std::string> out;
    for (const auto& entry : world.elements) out.push_back(entry.first);
    return out;
}

void expectVector(const Vector4D& actual, const Vector4D& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    EXPECT_NEAR(actual.w, expected.w, 1e-4f) << what;
}

TEST(WorldRegistry, NamesAreUniqueAndGeneratedNamesShareOneCounter) {
    std::vector<std::string> journal;
    World world;
    world.addElement("Cube", new JournalObject("a", &journal));
    world.addElement("Cube", new JournalObject("b", &journal));
    world.addElement(new JournalObject("c", &journal));
    // A requested name that collides with a generated one still gets a fresh key.
    world.addElement("<RootName>2", new JournalObject("d", &journal));
    // Trace: "Cube" is free and kept as given; the second "Cube" collides and gets "<RootName>0"
    // (counter 1); the unnamed object gets "<RootName>1" (counter 2); "<RootName>2" is still free,
    // so it is used without touching the counter; the second "<RootName>2" collides, number 2 is
    // found taken and skipped, so it gets "<RootName>3" and the counter ends at 4.
    world.addElement("<RootName>2", new JournalObject("e", &journal));
    // The registry iterates in name order, and '<' sorts before 'C', so the generated names come
    // before "Cube".
    EXPECT_EQ(keys(world), (std::vector<std::string>{"<RootName>0", "<RootName>1", "<RootName>2",
                                                     "<RootName>3", "Cube"}));
    EXPECT_EQ(static_cast<JournalObject*>(world.getElement("Cube"))->label, "a");
    EXPECT_EQ(static_cast<JournalObject*>(world.getElement("<RootName>0"))->label, "b");
    EXPECT_EQ(static_cast<JournalObject*>(world.getElement("<RootName>1"))->label, "c");
    EXPECT_EQ(static_cast<JournalObject*>(world.getElement("<RootName>2"))->label, "d");
    EXPECT_EQ(static_cast<JournalObject*>(world.getElement("<RootName>3"))->label, "e");
    EXPECT_EQ(world.nameCounter, 4u);

    std::string free;
    // getProtectedName writes the name the world would assign into its second argument; a name not
    // yet in the registry comes back as it is.
    world.getProtectedName("Sphere", free);
    EXPECT_EQ(free, "Sphere");
    EXPECT_EQ(world.nameCounter, 4u) << "a free name uses no number";
}

TEST(WorldRegistry, RemovalForgetsWithoutDeletingAndReleaseDeletesEverything) {
    std::vector<std::string> journal;
    // Heap objects that the test deletes itself once the world is gone, which is only right if
    // removal hands them back instead of deleting them.
    auto* kept = new JournalObject("kept", &journal);
    auto* alsoKept = new JournalObject("alsoKept", &journal);
    // Never registered: removing it by pointer, like removing an unknown name, must leave the
    // registry as it was.
    JournalObject stranger("stranger", &journal);
    {
        World world;
        world.addElement("A", kept);
        world.addElement("B", alsoKept);
        world.addElement("C", new JournalObject("owned", &journal));
        world.addElement("D", new JournalObject("owned too", &journal));
        // Selecting the object that is removed by name below shows that removal also clears the
        // selection.
        world.setSelection(kept);

        world.removeElement("missing");
        world.removeElement(&stranger);
        EXPECT_EQ(keys(world), (std::vector<std::string>{"A", "B", "C", "D"}));

        world.removeElement("A");
        world.removeElement(alsoKept);
        EXPECT_EQ(keys(world), (std::vector<std::string>{"C", "D"}));
        EXPECT_EQ(world.getSelection(), nullptr) << "a removed object is no longer selected";

        // With verbose set, releaseObjects prints a header and then each remaining name in
        // registry order, then deletes the objects and empties the registry.
        CoutCapture cap;
        world.verbose = true;
        world.releaseObjects();
        EXPECT_EQ(cap.lines(),
                  (std::vector<std::string>{"[information] World clean up objects", "C", "D"}));
        EXPECT_TRUE(world.elements.empty());
        world.verbose = false;
        // Registered after the release, so the world's destructor, not releaseObjects, has to
        // delete it when the scope ends.
        world.addElement("E", new JournalObject("deleted by the destructor", &journal));
    }
    // Removed objects are the caller's: still alive (the sanitizer build reports a double free
    // or a leak if ownership were wrong).
    EXPECT_EQ(kept->label, "kept");
    delete kept;
    delete alsoKept;
}

TEST(WorldRegistry, RelatedElementsLeaveTheDrawingListsByCategory) {
    std::vector<std::string> journal;
    World world;
    JournalObject plain("plain", &journal, 1), blended("blended", &journal, 2);
    JournalObject other("other", &journal, 3);
    // Each object sits in both lists so every call can be seen to touch only the list of its own
    // category: type 1 is plain, type 2 is blended.
    world.plainElements = {&plain, &blended};
    world.blendedElements = {&blended, &plain};

    // Removing a type 1 object clears it from plainElements only; its entry in blendedElements
    // stays, as the second check shows.
    world.removeRelatedElements(&plain);
    EXPECT_EQ(world.plainElements, (std::list<IObject3D*>{&blended}));
    world.removeRelatedElements(&blended);
    EXPECT_EQ(world.blendedElements, (std::list<IObject3D*>{&plain}));

    CoutCapture cap;
    // Type 3 is neither category, so neither list changes and a single error line is printed.
    world.removeRelatedElements(&other);
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{
                  "[ERROR] World removing element neither strictly BLENDED nor PLAIN"}));
    // The world is declared before these stack objects and so outlives them; its lists are emptied
    // so it holds no pointers to them when it is destroyed.
    world.plainElements.clear();
    world.blendedElements.clear();
}

TEST(WorldRegistry, SkyDomeIsOwnedAndReplaced) {
    std::vector<std::string> journal;
    World world;
    // Heap-allocated because the world owns its sky dome and deletes it when it is replaced or
    // when the world is destroyed.
    auto* first = new JournalObject("first", &journal);
    world.setSkyDome(first);
    world.setSkyDome(first);  // the same dome again is kept, not deleted
    EXPECT_EQ(world.getSkyDome(), first);
    world.setSkyDome(new JournalObject("second", &journal));  // the first goes
    EXPECT_EQ(static_cast<JournalObject*>(world.getSkyDome())->label, "second");
    // The destructor deletes the second one: the leak checker of the sanitizer build watches.
}

TEST(WorldParameters, SettersMarkParametersAndProjectionKeepsItsInputs) {
    // Each case applies one setter to a fresh world and states which dirty flag it must raise:
    // parameters for the shader inputs, view for the view matrix; setting the camera raises
    // neither.
    struct Case {
        const char* name;
        void (*set)(World&);
        bool parameters;
        bool view;
    };
    const Case cases[] = {
        {"fog colour",
         [](World& w) {
             w.setFogColor({0.1f, 0.2f, 0.3f, 1});
         },
         true, false},
        {"fog start", [](World& w) { w.setFogStart(5); }, true, false},
        {"fog end", [](World& w) { w.setFogEnd(50); }, true, false},
        {"main light",
         [](World& w) {
             w.setMainLight({1, 0, 0, 0});
         },
         true, false},
        {"phong",
         [](World& w) {
             w.setPhong({0.2f, 0.8f, 0.8f, 2});
         },
         true, false},
        {"projection matrix", [](World& w) { w.setProjection(Matrix4D::getI4()); }, true, false},
        {"projection", [](World& w) { w.setProjection(1.0f, 800, 600, 1.0f, 100.0f); }, true,
         false},
        {"view", [](World& w) { w.setView(Matrix4D::getI4()); }, false, true},
        {"camera",
         [](World& w) {
             w.setCamera({1, 2, 3, 1});
         },
         false, false},
    };
    for (const Case& c : cases) {
        // A fresh world per case, so the flags seen belong to that one setter.
        World world;
        c.set(world);
        EXPECT_EQ(world.parametersChanged, c.parameters) << "case " << c.name;
        EXPECT_EQ(world.viewChanged, c.view) << "case " << c.name;
    }

    World world;
    // The five-argument form stores its inputs and builds the matrix from fov, width / height as
    // the aspect (800 / 600 ≈ 1.333), near and far, so it must equal a matrix built directly from
    // those values.
    world.setProjection(1.0f, 800, 600, 1.0f, 100.0f);
    Matrix4D expected;
    expected.setProjection(1.0f, 800.0f / 600.0f, 1.0f, 100.0f);
    EXPECT_EQ(world.getProjection(), expected);
    EXPECT_EQ(world.width, 800);
    EXPECT_EQ(world.height, 600);
    EXPECT_EQ(world.near, 1.0f);
    EXPECT_EQ(world.far, 100.0f);
    EXPECT_EQ(world.fov, 1.0f);
}

TEST(WorldCamera, MovesAndTurnsInTheCamerasOwnFrame) {
    World world;
    // From the initial direction (0, 0, -1), turning about y by 0.1 rad tips it to (sin 0.1, 0,
    // -cos 0.1) ≈ (0.0998, 0, -0.9950) while the eye stays at the origin.
    world.rotY(0.1f);
    expectVector(world.getCamera(), {0, 0, 0, 1}, "turning keeps the eye");
    expectVector(world.getViewDirection(), {std::sin(0.1f), 0, -std::cos(0.1f), 0},
                 "turning about y by 0.1");

    world.moveToWorld(1, 2, 3);
    expectVector(world.getCamera(), {1, 2, 3, 1}, "moveToWorld places the eye");
    expectVector(world.getViewDirection(), {std::sin(0.1f), 0, -std::cos(0.1f), 0},
                 "moveToWorld keeps the direction");

    // moveIn changes the view now and the eye at the next update, along the view direction.
    world.moveIn(2.0f);
    expectVector(world.getCamera(), {1, 2, 3, 1}, "before the update");
    world.update();
    // Two units along that direction from (1, 2, 3): about (1 + 0.1997, 2, 3 - 1.9900) = (1.1997,
    // 2, 1.0100).
    expectVector(world.getCamera(), {1 + 2 * std::sin(0.1f), 2, 3 - 2 * std::cos(0.1f), 1},
                 "moveIn(2) walks two units forward");
    EXPECT_TRUE(world.viewChanged) << "the view keeps being re-sent once it has moved";

    // The rotation about x does not change getPosition, which reads only the translation column,
    // so (4, 5, 6, 1) is expected.
    Matrix4D turned = Matrix4D::getI4();
    turned.rotX(0.5f);
    turned.setPosition(4, 5, 6);
    world.setView(turned);
    expectVector(world.getPosition(), {4, 5, 6, 1}, "getPosition is the translation column");
}

TEST(WorldCamera, SingularViewKeepsTheEyeAndReportsIt) {
    World world;
    world.moveToWorld(1, 2, 3);
    world.rotX(0.3f);
    const Vector4D eye = world.getCamera();
    world.setView(Matrix4D());  // all zeros
    CoutCapture cap;
    // An all-zero view has no inverse, so updateCamera cannot derive the eye from it: it prints
    // one error, keeps the last eye and falls back to the direction (0, 0, -1).
    world.updateCamera();
    EXPECT_EQ(
        cap.lines(),
        (std::vector<std::string>{"[Error] Move camera direction in World view not invertible"}));
    expectVector(world.getCamera(), eye, "eye unchanged");
    expectVector(world.getViewDirection(), {0, 0, -1, 0}, "direction reset");
}

TEST(WorldCamera, SkyDomeFollowsTheEye) {
    std::vector<std::string> journal;
    World world;
    auto* dome = new JournalObject("dome", &journal);
    // A box 100 units wide around the dome's origin; once the eye moves to (10, -2, 7) its lower
    // corner must be (-50 + 10, -50 - 2, -50 + 7) = (-40, -52, -43) without waiting for an update.
    dome->setBox({-50, -50, -50, 1}, {50, 50, 50, 1});
    world.setSkyDome(dome);
    world.moveToWorld(10, -2, 7);
    expectVector(dome->getMatrixObject().getColumn(3), {10, -2, 7, 1}, "dome centred on the eye");
    expectVector(dome->worldLimitMin, {-40, -52, -43, 1}, "dome limits follow at once");
}

TEST(WorldDrawing, CullingByDistanceAndDirection) {
    struct Case {
        const char* name;
        Vector4D min, max;
        bool cullable;
        bool drawn;
    };
    // The eye is at the origin looking down -z with far at 100. A box is culled when both corners
    // lie beyond far (150 and about 160 units away) or behind the eye (z from 10 to 12). A box
    // with one corner 50 units away is kept, and so is a box beside the eye that reaches z = -1.
    // Objects with cullable false are drawn wherever they are.
    const Case cases[] = {
        {"both corners beyond far", {150, 0, 0, 1}, {160, 1, 1, 1}, true, false},
        {"one corner within far", {50, 0, 0, 1}, {160, 1, 1, 1}, true, true},
        {"behind the camera", {-1, -1, 10, 1}, {1, 1, 12, 1}, true, false},
        {"in front of the camera", {-1, -1, -12, 1}, {1, 1, -10, 1}, true, true},
        {"beside the camera", {10, -1, -1, 1}, {12, 1, 1, 1}, true, true},
        {"far but not cullable", {500, 0, 0, 1}, {600, 1, 1, 1}, false, true},
        {"behind but not cullable", {-1, -1, 10, 1}, {1, 1, 12, 1}, false, true},
    };
    World world;
    world.setProjection(1.0f, 800, 600, 0.5f, 100.0f);
    std::vector<std::string> journal;
    for (const Case& c : cases) {
        // A new object per case, while the world and its camera at the origin are shared by all
        // cases.
        JournalObject object(c.name, &journal);
        object.setBox(c.min, c.max);
        object.cullable = c.cullable;
        EXPECT_EQ(world.shouldDraw(&object), c.drawn) << "case " << c.name;
    }
}

// Frames without GL: the journal objects draw nothing, so the blended pass only toggles state.
class WorldFrame : public ::testing::Test {
protected:
    // Near 0.5 and far 100 set the distances that decide culling in every frame test.
    void SetUp() override { world.setProjection(1.0f, 800, 600, 0.5f, 100.0f); }
    JournalObject* add(const std::string& name, int type, const Vector4D& at) {
        auto* object = new JournalObject(name, &journal, type);
        // Each box is a unit cube whose least corner is at the given point in world space.
        object->setBox(at, at + Vector4D(1, 1, 1, 0));
        world.addElement(name, object);
        return object;
    }
    World world;
    std::vector<std::string> journal;
};

TEST_F(WorldFrame, DomeFirstThenPlainInNameOrderThenBlended) {
    auto* dome = new JournalObject("dome", &journal);
    world.setSkyDome(dome);
    add("a glass", 2, {0, 0, -5, 1});
    add("b wall", 1, {0, 0, -5, 1});
    add("c far glass", 2, {0, 0, -500, 1});  // culled
    add("d behind", 1, {0, 0, 10, 1});       // culled
    add("e other type", 4, {0, 0, -5, 1});   // drawn with the plain objects
    JournalObject* overlay = add("f overlay", 2, {0, 0, 500, 1});
    overlay->cullable = false;  // deferred all the same

    // Expected: the dome first, then the plain objects and any type other than 2 in name order (b,
    // e), then the type 2 objects collected into blendedToDraw and drawn last (a, f). c is 500
    // units away, beyond far, and d lies behind the eye, so both are skipped.
    world.draw();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"dome", "b wall", "e other type", "a glass", "f overlay"}));
    // blendedToDraw still holds the two blended objects that passed the test, a glass and f
    // overlay, after the frame.
    EXPECT_EQ(world.blendedToDraw.size(), 2u);
    journal.clear();
    world.draw();  // the blended list is rebuilt, not appended to
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_EQ(world.blendedToDraw.size(), 2u);
}

TEST_F(WorldFrame, DrawPlainDrawsItsOwnListOnly) {
    add("registered", 1, {0, 0, -5, 1});
    JournalObject listed("listed", &journal), far("far", &journal);
    listed.setBox({0, 0, -5, 1}, {1, 1, -4, 1});
    far.setBox({0, 0, -500, 1}, {1, 1, -499, 1});
    // Neither object is registered: drawPlain walks plainElements, not the registry, so
    // "registered" is not drawn and "far" is culled at 500 units.
    world.plainElements = {&far, &listed};
    world.drawPlain();
    EXPECT_EQ(journal, (std::vector<std::string>{"listed"}));
    // The fixture's world outlives these stack objects, so the list is emptied before they go out
    // of scope.
    world.plainElements.clear();
}

TEST_F(WorldFrame, UpdateHandsTheViewToEveryObject) {
    JournalObject* a = add("a", 1, {0, 0, -5, 1});
    JournalObject* b = add("b", 2, {0, 0, 50, 1});
    // After the eye moves, update passes the current view to each registered object through
    // changeView, in name order.
    world.moveToWorld(0, 0, 4);
    world.update();
    EXPECT_EQ(journal, (std::vector<std::string>{"view a", "view b"}));
    EXPECT_EQ(a->lastView, world.getView());
    EXPECT_EQ(b->lastView, world.getView());
}

}  // namespace
}  // namespace velmur::test
